// A whole session driven by a script as a player would drive it: home, play, the first tap, a
// crash after more than five plays, the continue offer, a coin continue, a second crash and the
// result with the coins for play time. The game's own events that a player cannot script (dots
// collected, the moment of a crash) are made by the test while the script runs; until then the
// stick is kept shielded so it lives exactly as long as the test wants.
#include "app/script_runner.h"
#include "content/game_content.h"
#include "gameplay/block_manager.h"
#include "gameplay/earned_coins_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "support/main_scene_fixture.h"
#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "services/persisted_keys.h"

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace ts::test {

namespace {

constexpr const char* kSession = R"(# a player's session
1.5  click ^play
3.0  tap
# the stick crashes at 15 s of play; the offer comes a second later
20.0 click ContinueSecondary
21.0 tap 512,800
# the second crash at 27.5 s of play in all; the result 1.5 s later
37.0 screenshot {}/result.png
37.5 quit
)";

class ScriptedSessionTest : public MainSceneTest {
protected:
    void SetUp() override {
        GameTest::SetUp();   // the session starts from the intro itself, frame by frame
    }
    void BeforeStart() override { SaveVeteran(6, 40); }
};

TEST_F(ScriptedSessionTest, FromHomeThroughAContinueToTheResult) {
    std::string error;
    auto script = ScriptRunner::Parse(fmt::format(kSession, dataDir()), error);
    ASSERT_TRUE(script) << error;
    GlobalHelper::backends = {};   // the desktop stand-in: a video is ready a moment after start
    BeforeStart();
    RegisterGameContent(engine());
    ts::StartGame(engine());

    bool sawOffer = false, firstCrash = false, secondCrash = false;
    int coinsBeforeResult = -1, noticeAmount = -1;
    float clockBeforeResult = -1;
    for (int frame = 0; frame < 60 * 60 && script->state() == ScriptRunner::State::Running; ++frame) {
        game().Frame();
        script->AfterFrame(engine());
        MainController* main = MainController::Instance.get();
        PlayerController* play = PlayerController::Instance.get();
        if (!main || !play) continue;
        const float clock = MainController::playClock;
        const bool running = main->gameState == MainController::kRunning;
        if (running && play->stickBlock && ((!firstCrash && clock < 15) || (firstCrash && clock < 27.5f)))
            play->stickBlock->SetCellState(BlockManager::kRaising);   // held alive until its crash
        if (running && !firstCrash && clock >= 15) {
            firstCrash = true;
            while (ScoreManager::Instance->score < 6) ScoreManager::Instance->AddScore(1);
            play->FailAttempt();
        } else if (running && firstCrash && !secondCrash && clock >= 27.5f) {
            secondCrash = true;
            play->FailAttempt();
        }
        sawOffer = sawOffer || (main->panels[3] && main->panels[3]->ActiveInHierarchy());
        if (secondCrash && coinsBeforeResult < 0 && main->gameState == MainController::kOver && main->currentPanel == PanelFlow::Attempt) {
            coinsBeforeResult = GlobalHelper::GetCoins();
            clockBeforeResult = MainController::playClock;
        }
        if (noticeAmount < 0)
            engine().world.Each<EarnedCoinsManager>([&](EarnedCoinsManager& e) { noticeAmount = e.amount; });
    }
    ASSERT_EQ(script->state(), ScriptRunner::State::Quit) << script->Error();
    EXPECT_TRUE(game().files().Exists(dataDir() + "/result.png"));
    MainController& main = *MainController::Instance;
    EXPECT_TRUE(sawOffer);
    EXPECT_TRUE(secondCrash);
    ASSERT_GE(clockBeforeResult, 27.5f);
    EXPECT_LT(clockBeforeResult, 27.6f);

    // The result: 40 coins, 20 paid to continue, then 2 for 27.5 s of play; 7.5 s carry over.
    EXPECT_EQ(main.currentPanel, 1);
    EXPECT_EQ(coinsBeforeResult, 20);
    EXPECT_EQ(GlobalHelper::GetCoins(), 22);
    EXPECT_NEAR(MainController::playClock, 7.5f, 0.1f);
    EXPECT_EQ(noticeAmount, 2);
    EXPECT_EQ(main.coinLabel->GetText(), "0022");
    // Arcade records: no best before, so a new all-time best.
    const int score = ScoreManager::Instance->score;
    EXPECT_GE(score, 6);
    EXPECT_EQ(main.bestLabel->GetText(), "000");
    EXPECT_EQ(main.launchBestLabel->GetText(), "000");
    EXPECT_EQ(main.recordLabel->GetText(), LocalizationService::Lookup("^high_score"));
    EXPECT_EQ(PlayerController::Instance->remainingLabel->GetText(), fmt::format("{}", score));
    EXPECT_EQ(engine().prefs().GetInt(keys::kHighScore.name), score);
    // One finished play, counted once, however often the result opens.
    EXPECT_EQ(GlobalHelper::GetPlayCount(), 7);
    main.OpenPanel(PanelFlow::Result);
    EXPECT_EQ(GlobalHelper::GetPlayCount(), 7);
}

// "crash": the stick hits a wall at the script's moment, even inside the shield the first tap
// gives it, and the attempt ends as at any crash; with no attempt in play the line fails.
TEST_F(ScriptedSessionTest, ACrashLineEndsTheAttemptAtItsMomentShieldOrNot) {
    std::string error;
    auto script = ScriptRunner::Parse("1.5 click ^play\n3.0 tap\n3.5 crash\n6 quit\n", error);
    ASSERT_TRUE(script) << error;
    GlobalHelper::backends = {};
    BeforeStart();
    RegisterGameContent(engine());
    ts::StartGame(engine());
    float clockAtEnd = -1;
    bool shieldedAtEnd = false;
    for (int frame = 0; frame < 60 * 20 && script->state() == ScriptRunner::State::Running; ++frame) {
        game().Frame();
        MainController* main = MainController::Instance.get();
        PlayerController* play = PlayerController::Instance.get();
        const bool wasRunning = main && main->gameState == MainController::kRunning;
        const bool shielded = play && play->stickBlock && play->stickBlock->Shielded();
        script->AfterFrame(engine());
        if (wasRunning && clockAtEnd < 0 && main->gameState != MainController::kRunning) {
            clockAtEnd = MainController::playClock;
            shieldedAtEnd = shielded;
        }
    }
    ASSERT_EQ(script->state(), ScriptRunner::State::Quit) << script->Error();
    ASSERT_GE(clockAtEnd, 0) << "the attempt never ended";
    EXPECT_NEAR(clockAtEnd, 0.5f, 0.1f);   // from the tap at 3.0 s to the crash at 3.5 s
    EXPECT_TRUE(shieldedAtEnd);
    EXPECT_EQ(MainController::Instance->gameState, MainController::kOver);

    auto early = ScriptRunner::Parse("0.5 crash\n", error);
    ASSERT_TRUE(early) << error;
    for (int frame = 0; frame < 60 && early->state() == ScriptRunner::State::Running; ++frame) {
        game().Frame();
        early->AfterFrame(engine());
    }
    ASSERT_EQ(early->state(), ScriptRunner::State::Failed);
    EXPECT_EQ(early->Error().rfind("script line 1: crash", 0), 0u) << early->Error();
}

// The real executable with a script: a session that quits, a line that cannot be carried out,
// a script that does not parse, and the language flag.
class ScriptedRunTest : public GameTest {
protected:
    int Run(const std::string& script, const std::string& flags, std::string* errors = nullptr) {
        const std::string scriptPath = dataDir() + "/session.txt", errPath = dataDir() + "/stderr.txt";
        std::ofstream(scriptPath) << script;
        const std::string cmd = fmt::format("{}/tapsphere --headless --seed 4 --data-dir {}/run --script {} {} 2>{}",
                                            TS_TEST_BINARY_DIR, dataDir(), scriptPath, flags, errPath);
        const int status = std::system(cmd.c_str());
        if (errors) {
            std::ifstream in(errPath);
            errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ScriptedRunTest, TheGameRunsAScriptAndReportsALineItCannotCarryOut) {
    std::string errors;
    EXPECT_EQ(Run("1.5 click ^play\n3 tap\n4 key Escape\n5 quit\n", "--lang ru", &errors), 0) << errors;
    KeyValueStore store(game().files(), dataDir() + "/run/prefs.store");
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.GetString("game_language"), "RU");

    EXPECT_EQ(Run("1.5 click ^play\n2 click ^store_of_wonders\n9 quit\n", "", &errors), 1);
    EXPECT_NE(errors.find("script line 2:"), std::string::npos) << errors;
    EXPECT_EQ(Run("1.5 click HomeSettings\n2.5 click HomePlayButton\n", "", &errors), 1);   // under the pop-up
    EXPECT_NE(errors.find("script line 2:"), std::string::npos) << errors;
    EXPECT_EQ(Run("\n# fine\n1 tap\nsoon quit\n", "", &errors), 2);
    EXPECT_NE(errors.find("line 4:"), std::string::npos) << errors;
    EXPECT_EQ(Run("1 quit\n", "--lang xx", &errors), 2);
}

}  // namespace
}  // namespace ts::test
