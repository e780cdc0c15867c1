// Replays: attempts recorded by the game, written, read back and run again headless. A replay
// that runs again to the same score, end frame and state hash proves the attempt; a changed one
// is refused on reading or runs to something else.
#include "app/replay_runner.h"
#include "build_settings/build_settings.h"
#include "checksums/xx_hash32.h"
#include "gameplay/replay_format.h"
#include "gameplay/replay_keeper.h"
#include "support/temp_dir.h"
#include "replay/replay_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

namespace ts::test {
namespace {

std::string Name(const Replay& r) {
    return "world " + std::to_string(r.world) + " level " + std::to_string(r.level) + " score " +
           std::to_string(r.score) + " frames " + std::to_string(r.FrameCount());
}

void ExpectVerifies(const std::vector<Replay>& replays) {
    for (const Replay& recorded : replays) {
        std::string why;
        const auto read = DecodeReplay(EncodeReplay(recorded), why);
        ASSERT_TRUE(read) << why;
        EXPECT_EQ(read->steps, recorded.steps);
        EXPECT_EQ(read->events, recorded.events);
        EXPECT_EQ(read->levelDescription, recorded.levelDescription);
        EXPECT_EQ(std::bit_cast<uint64_t>(read->fixedClock), std::bit_cast<uint64_t>(recorded.fixedClock));
        const ReplayCheck check = RunReplayHeadless(*read);
        EXPECT_TRUE(check.Agrees(recorded)) << Name(recorded) << ": " << VerifyLine(recorded, check);
    }
}

struct BotCase {
    const char* name;
    BotRun run;
};

class BotAttempts : public ::testing::TestWithParam<BotCase> {};

// The bot's attempts, each kept as the game keeps a finished attempt, run again to their end.
TEST_P(BotAttempts, RunAgainToTheSameEnd) {
    std::vector<AttemptResult> results;
    const std::vector<Replay> replays = RecordBot(GetParam().run, &results);
    ASSERT_EQ(replays.size(), results.size());
    ASSERT_FALSE(replays.empty());
    for (size_t i = 0; i < replays.size(); ++i) {
        EXPECT_EQ(replays[i].score, results[i].score);
        EXPECT_EQ(replays[i].success, results[i].success);
        EXPECT_EQ(replays[i].rebuild, i > 0);   // the first level of the scene is laid on an empty ball
        EXPECT_GT(replays[i].Taps(), 0);
        EXPECT_EQ(replays[i].quickBuild, GetParam().run.quickRetry);
    }
    ExpectVerifies(replays);
}

INSTANTIATE_TEST_SUITE_P(Table, BotAttempts,
                         ::testing::Values(BotCase{"World1Level1", {3, 1, 1, 2}}, BotCase{"World2Level7", {11, 2, 7, 1}},
                                           BotCase{"World1Level60", {5, 1, 60, 1}}, BotCase{"Arcade", {8, 0, -1, 2}},
                                           BotCase{"QuickRetry", {6, 1, 3, 2, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TapperCase {
    const char* name;
    TapperRun run;
};

class TappedAttempts : public ::testing::TestWithParam<TapperCase> {};

TEST_P(TappedAttempts, RunAgainToTheSameEnd) {
    const TapperRun& run = GetParam().run;
    const std::vector<Replay> replays = RecordTapper(run);
    ASSERT_EQ(replays.size(), 1u);
    const Replay& r = replays[0];
    int continues = 0, shields = 0, pauses = 0, kept = 0;
    for (const ReplayEvent& e : r.events) {
        kept += e.mark == ReplayMark::StartKept ? 1 : 0;
        continues += e.mark == ReplayMark::Continue ? 1 : 0;
        shields += e.mark == ReplayMark::Shield ? 1 : 0;
        pauses += e.mark == ReplayMark::Pause ? 1 : 0;
    }
    EXPECT_EQ(kept, run.quickRetry ? 1 : 0);
    EXPECT_EQ(r.quickBuild, run.quickRetry);
    if (run.continueOnce) {
        EXPECT_EQ(continues, 1);
    }
    if (run.pauseAtFrame >= 0) {
        EXPECT_EQ(pauses, 1);
        EXPECT_EQ(shields, 1);
    }
    ExpectVerifies(replays);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TappedAttempts,
    ::testing::Values(TapperCase{"Sparse", {21, 1, 0.02f}}, TapperCase{"Frantic", {22, 1, 0.3f}},
                      TapperCase{"Arcade", {23, 0, 0.05f}}, TapperCase{"ContinueAfterACrash", {24, 1, 0.2f, true}},
                      TapperCase{"PauseAndShield", {25, 1, 0.03f, false, 100}},
                      TapperCase{"MeasuredClock", {26, 1, 0.05f, false, -1, 1.f / 60.f, true}},
                      TapperCase{"ThirtyFrames", {27, 1, 0.05f, false, -1, 1.f / 30.f}},
                      TapperCase{"HundredFortyFour", {28, 1, 0.02f, false, -1, 1.f / 144.f}},
                      TapperCase{"QuickRetryKeepsTheStart", {29, 1, 0.03f, false, -1, 1.f / 60.f, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The result panel's Watch plays the attempt again in the play scene, to the same end, and the
// watching earns, counts and saves nothing: coins, plays, the world's record and the best stay.
TEST(WatchAgain, TheResultPanelsWatchPlaysTheAttemptAgain) {
    for (const TapperRun& run : {TapperRun{41, 1, 0.03f}, TapperRun{42, 0, 0.04f}, TapperRun{43, 1, 0.03f, false, -1, 1.f / 30.f}}) {
        const WatchedAgain w = RecordAndWatch(run);
        ASSERT_EQ(w.kept.size(), 1u) << "seed " << run.seed;
        const Replay& r = w.kept[0];
        EXPECT_TRUE(w.ended) << "seed " << run.seed;
        EXPECT_EQ(w.score, r.score) << "seed " << run.seed;
        EXPECT_EQ(w.endFrame, r.endFrame) << "seed " << run.seed;
        EXPECT_EQ(w.stateHash, r.stateHash) << "seed " << run.seed;
        EXPECT_TRUE(w.resultShownAfter) << "seed " << run.seed;
        EXPECT_EQ(w.savesAfter, w.savesBefore) << "seed " << run.seed;
    }
}

// A press while watching doubles the speed: the same end in fewer frames of the game; a second
// press skips the rest, and the result panel comes back as after any attempt.
TEST(WatchAgain, APressDoublesTheSpeedAndASecondSkips) {
    const TapperRun run{44, 1, 0.02f};
    const WatchedAgain once = RecordAndWatch(run, 0);
    const WatchedAgain fast = RecordAndWatch(run, 1);
    const WatchedAgain skipped = RecordAndWatch(run, 2);
    ASSERT_EQ(once.kept.size(), 1u);
    ASSERT_GT(once.kept[0].endFrame, 200u);
    EXPECT_EQ(fast.stateHash, once.kept[0].stateHash);
    EXPECT_EQ(fast.score, once.kept[0].score);
    EXPECT_LT(fast.watchFrames, once.watchFrames * 3 / 4);
    EXPECT_LT(skipped.watchFrames, fast.watchFrames);
    EXPECT_TRUE(skipped.resultShownAfter);
    EXPECT_EQ(skipped.savesAfter, skipped.savesBefore);
}

// ---- Changed and broken files ------------------------------------------------------------------

class ChangedReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::vector<Replay> replays = RecordBot({3, 1, 1, 1});
        ASSERT_EQ(replays.size(), 1u);
        ASSERT_GT(replays[0].score, 0);
        recorded_ = new Replay(replays[0]);
    }
    static void TearDownTestSuite() {
        delete recorded_;
        recorded_ = nullptr;
    }
    static Replay* recorded_;
};
Replay* ChangedReplay::recorded_ = nullptr;

// A change the checksum cannot see (the file written again with it) must still not prove the
// recorded score: the attempt runs to something else, or is refused.
TEST_F(ChangedReplay, RewrittenChangesDoNotVerify) {
    ASSERT_NE(recorded_, nullptr);
    const Replay& base = *recorded_;
    ASSERT_GE(base.Taps(), 3);
    struct Change {
        const char* what;
        void (*apply)(Replay&);
    };
    const Change changes[] = {
        {"a tap a frame later", [](Replay& r) {
             for (ReplayEvent& e : r.events)
                 if (e.mark == ReplayMark::Tap && e.frame + 40 < r.endFrame) { e.frame += 1; break; }
         }},
        {"a tap dropped", [](Replay& r) {
             for (size_t i = r.events.size(); i-- > 0;)
                 if (r.events[i].mark == ReplayMark::Tap) { r.events.erase(r.events.begin() + static_cast<long>(i)); break; }
         }},
        {"a longer step", [](Replay& r) {
             r.steps.insert(r.steps.begin(), {r.steps[0].seconds * 1.5f, 1});
             r.steps[1].frames -= 1;
         }},
        {"another level", [](Replay& r) { r.level += 1; }},
        {"another description", [](Replay& r) { r.levelDescription += "x"; }},
        {"another stick", [](Replay& r) { r.stickId = r.stickId == 5 ? 6 : 5; }},
        {"a higher score", [](Replay& r) { r.score += 1; }},
        {"another state", [](Replay& r) { r.stateHash ^= 1; }},
        {"success claimed", [](Replay& r) { r.success = !r.success; }},
    };
    for (const Change& change : changes) {
        Replay changed = base;
        change.apply(changed);
        std::string why;
        const auto read = DecodeReplay(EncodeReplay(changed), why);
        if (!read) continue;   // refused: fine
        const ReplayCheck check = RunReplayHeadless(*read);
        EXPECT_FALSE(check.Agrees(*read)) << change.what << ": " << VerifyLine(*read, check);
    }
}

TEST_F(ChangedReplay, BrokenBytesAreRefusedWithOneLine) {
    ASSERT_NE(recorded_, nullptr);
    const std::string good = EncodeReplay(*recorded_);
    std::string why;
    ASSERT_TRUE(DecodeReplay(good, why)) << why;
    auto rewrite = [](Replay r, void (*f)(Replay&)) {
        f(r);
        return EncodeReplay(r);
    };
    struct Bad {
        const char* what;
        std::string bytes;
        const char* says;
    };
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x10;
    std::string otherVersion = good;
    otherVersion[4] = 2;
    const Bad bad[] = {
        {"empty", "", "empty"},
        {"not ours", "PNG\x0d\x0a...", "not a replay"},
        {"truncated", good.substr(0, good.size() - 9), "checksum"},
        {"a byte changed", flipped, "checksum"},
        {"another version", otherVersion, "version 2"},
        {"another build", rewrite(*recorded_, [](Replay& r) { r.buildId = "tapsphere 0.0.1 other-pack"; }), "recorded by"},
        {"a negative step", rewrite(*recorded_, [](Replay& r) { r.steps[0].seconds = -0.01f; }), "negative"},
        {"a step that is not a number", rewrite(*recorded_, [](Replay& r) { r.steps[0].seconds = std::bit_cast<float>(0x7FC00000u); }), "not a number"},
        {"a step past the cap", rewrite(*recorded_, [](Replay& r) { r.steps[0].seconds = 5.f; }), "above"},
        {"a tap past the end", rewrite(*recorded_, [](Replay& r) { r.events.push_back({r.endFrame + 1, ReplayMark::Tap}); }), "after the last frame"},
        {"steps short of the end", rewrite(*recorded_, [](Replay& r) { r.endFrame += 1; }), "frames for an attempt"},
        {"a control character", rewrite(*recorded_, [](Replay& r) { r.levelDescription += "\n"; }), "control character"},
    };
    for (const Bad& b : bad) {
        why.clear();
        EXPECT_FALSE(DecodeReplay(b.bytes, why)) << b.what;
        EXPECT_NE(why.find(b.says), std::string::npos) << b.what << ": " << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << b.what;
    }
}

// Counts far beyond what the bytes could hold are refused before anything is reserved, even in
// a file whose checksum is right.
TEST(ReplayFormat, HugeCountsAreRefusedBeforeReserving) {
    Replay r;
    r.buildId = ReplayBuildId();
    r.levelDescription = "world: 1, level 1, packId x ";
    r.endFrame = kMaxReplayFrames - 1;
    r.steps = {{1.f / 60.f, kMaxReplayFrames}};
    std::string why;
    const std::string longest = EncodeReplay(r);
    EXPECT_TRUE(DecodeReplay(longest, why)) << why;   // the longest steady run is legal, and small
    EXPECT_LT(longest.size(), 128u);
    r.endFrame = 10;
    r.steps = {{1.f / 60.f, 11}};
    std::string body = EncodeReplay(r);
    body.resize(body.size() - 5);   // the event count (0) and the checksum
    for (uint64_t v = 0xFFFFFFFFull; v >= 0x80; v >>= 7) body.push_back(static_cast<char>((v & 0x7F) | 0x80));
    body.push_back(0x0F);
    const uint32_t sum = XxHash32(DefaultBuildSettings().hashSeed).Hash(body);
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>((sum >> (8 * i)) & 0xFF));
    EXPECT_FALSE(DecodeReplay(body, why));
    EXPECT_NE(why.find("event count"), std::string::npos) << why;
}

// The game keeps the last 20 attempts in a ring and the best of each level; an attempt that is
// not better leaves the best alone.
TEST(ReplayKeeper, KeepsTheLastTwentyAndTheBest) {
    TempDir dir;
    auto files = MakeDiskFileSystem();
    Replay r;
    r.buildId = ReplayBuildId();
    r.world = 2;
    r.level = 7;
    r.levelDescription = "world: 2, level 7, packId x ";
    r.steps = {{1.f / 60.f, 1}};
    std::string failed;
    for (int score : {4, 9, 3, 9}) {
        r.score = score;
        r.endFrame = static_cast<uint32_t>(score == 9 ? 600 : 300);   // the second 9 is slower
        r.steps = {{1.f / 60.f, r.endFrame + 1}};
        ASSERT_TRUE(StoreReplay(*files, dir.path(), r, failed)) << failed;
    }
    std::string why;
    auto best = DecodeReplay(files->ReadAll(replay_files::BestPath(dir.path(), 2, 7)).value_or(""), why);
    ASSERT_TRUE(best) << why;
    EXPECT_EQ(best->score, 9);
    EXPECT_EQ(best->endFrame, 600u);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(StoreReplay(*files, dir.path(), r, failed)) << failed;
    int recent = 0;
    for (const auto& entry : std::filesystem::directory_iterator(replay_files::Folder(dir.path())))
        recent += entry.path().filename().string().starts_with("recent-") ? 1 : 0;
    EXPECT_EQ(recent, kRecentReplays);
    EXPECT_EQ(files->ReadAll(replay_files::RecentIndexPath(dir.path())).value_or(""), std::to_string((34 - 1) % 20));
}

}  // namespace
}  // namespace ts::test
