// The bound on score claims against the play it stands for: every score a real run at level 100
// reports passes, point by point and with reports lost, at any speed it reaches.
#include "app/autoplay_bot.h"
#include "content/statics.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "platform/engine/log.h"
#include "platform/headless/headless_game.h"
#include "support/temp_dir.h"
#include "twoplayer/score_claims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ts::test {
namespace {

struct Change {
    double at;   // seconds since the run's first tap
    int score;
};

// The score changes of the bot's runs at world 1 level 100, each run from its first tap.
std::vector<std::vector<Change>> BotRuns(int attempts, float& fastestRate100, float& fastestRate600) {
    std::vector<std::vector<Change>> runs;
    ResetGameStatics();
    Log::SetLevel(LogLevel::Error);
    TempDir temp;
    HeadlessOptions h;
    h.dataDirectory = temp.path();
    h.seed = 7;
    {
        HeadlessGame game(h);
        StartAttractMode(game.engine(), 1, 100);
        AutoplayBot* bot = game.engine().world.First<AutoplayBot>();
        if (!bot) return runs;
        bot->attempts = attempts;
        const Ref<AutoplayBot> ref(bot);
        double began = -1;
        int last = 0;
        while (ref && !ref->Finished() && game.engine().time.Elapsed() < 3600) {
            game.Frame();
            const PlayerController* play = PlayerController::Instance.get();
            const ScoreManager* score = ScoreManager::Instance.get();
            if (!play || !score) continue;
            const bool running = play->playPhase == PlayPhase::Running;
            if (running && began < 0) {
                began = game.engine().time.Elapsed();
                runs.emplace_back();
                last = 0;
            } else if (!running) {
                began = -1;
            }
            if (began >= 0 && score->score > last) {
                last = score->score;
                runs.back().push_back({game.engine().time.Elapsed() - began, last});
            }
            fastestRate100 = play->FastestScoreRate(100);
            fastestRate600 = play->FastestScoreRate(600);
        }
    }
    Log::Reset();
    ResetGameStatics();
    return runs;
}

// The most points a run made in any window of `seconds`.
double PeakRate(const std::vector<Change>& run, double seconds) {
    double best = 0;
    for (size_t i = 0, j = 0; j < run.size(); ++j) {
        while (run[j].at - run[i].at > seconds) ++i;
        const int before = i == 0 ? 0 : run[i - 1].score;
        best = std::max(best, (run[j].score - before) / seconds);
    }
    return best;
}

TEST(ScoreClaims, EveryScoreOfARealRunAtLevel100PassesAsReportedAndWithReportsLost) {
    float rate100 = 0, rate600 = 0;
    const auto runs = BotRuns(3, rate100, rate600);
    ASSERT_FALSE(runs.empty());
    const auto bound = [&](int score) {
        // The play's own bound, as the match asks it (the controller is gone with the game).
        return score <= 100 ? rate100 : rate100 + (rate600 - rate100) * static_cast<float>(score - 100) / 500.f;
    };
    int points = 0;
    double peak1 = 0, peak5 = 0, mean = 0;
    for (const auto& run : runs) {
        if (run.empty()) continue;
        points = std::max(points, run.back().score);
        peak1 = std::max(peak1, PeakRate(run, 1));
        peak5 = std::max(peak5, PeakRate(run, 5));
        mean = std::max(mean, run.back().score / std::max(run.back().at, 1.0));
        for (const int every : {1, 3, 10}) {   // each report, or only every third or tenth arriving
            SCOPED_TRACE(::testing::Message() << "every " << every << " report(s)");
            int last = 0;
            double lastAt = 0;
            for (size_t k = every - 1; k < run.size(); k += every) {
                const Change& c = run[k];
                ASSERT_EQ(JudgeScoreClaim(c.score, last, c.at - lastAt, bound), ClaimVerdict::Taken)
                    << c.score << " after " << last << " in " << (c.at - lastAt) << " s";
                last = c.score;
                lastAt = c.at;
            }
        }
    }
    std::printf("score claims: best run %d points; measured peak %.2f points/s over 1 s, %.2f over 5 s, %.2f over a run; "
                "play's fastest %.2f points/s (at score 100), %.2f (at 600), bound x%.0f + %d\n",
                points, peak1, peak5, mean, rate100, rate600, ScoreClaimRule::kSafety, ScoreClaimRule::kSlack);
    EXPECT_GT(points, 50);   // a run long enough to mean something
    EXPECT_LT(peak5, rate100);   // the derived rate is above what play does
}

}  // namespace
}  // namespace ts::test
