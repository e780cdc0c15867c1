// How long a retry takes, counted in frames of the game's clock (60 a second): from the crash to
// the result, and from the press on the result to the spinning ball, with and without quick
// retry. A tap made while the level is still being built is the player's start: it is kept.
#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "services/view_settings.h"
#include "support/main_scene_fixture.h"

#include <cstdio>
#include <functional>
#include <string_view>

namespace ts::test {

namespace {

constexpr int kFps = 60;

class RetryTimingTest : public MainSceneTest {
protected:
    // Frames run until `done` holds (0 when it already does); -1 when it never did.
    int FramesUntil(const std::function<bool()>& done, int maxFrames = 10 * kFps) {
        for (int n = 0; n <= maxFrames; ++n) {
            if (done()) return n;
            game().Frame();
        }
        return -1;
    }
    bool Spinning() { return play().playPhase == PlayPhase::Running; }
    bool Built() { return play().playPhase != PlayPhase::Building; }
    void PressSpace() {
        game().PressKey(Key::Space);
        game().Frame();
    }
    // An attempt that has just crashed (two points: no continue is offered); the first one is
    // started from the home panel.
    void Crash() {
        if (main().gameState != MainController::kRunning) StartAttemptAndTap();
        CrashWithScore(2);
    }
};

// The taps the player made 0.1 to 0.8 s after pressing play on the result, while the old level
// sank and the new one rose: each one alone starts the run, in the frame after the level is ready.
TEST_F(RetryTimingTest, ATapWhileTheLevelIsBuiltStartsTheRunWhenItIsReady) {
    for (const float after : {0.1f, 0.3f, 0.5f, 0.8f}) {
        Crash();
        ASSERT_GE(FramesUntil([&] { return main().startAllowed == 1; }), 0);
        PressSpace();
        ASSERT_EQ(main().gameState, MainController::kReady) << after;
        game().Seconds(after - 1.f / kFps);
        ASSERT_FALSE(Built()) << after << " s: the build is still on";
        game().Tap({512, 900});
        const int toBuilt = FramesUntil([&] { return Built(); });
        ASSERT_GE(toBuilt, 0) << after;
        EXPECT_LE(FramesUntil([&] { return Spinning(); }, 1), 1) << after << " s: the kept tap starts the run";
        EXPECT_EQ(main().gameState, MainController::kRunning) << after;
        EXPECT_EQ(play().stickBlock->direction, -1) << after;   // as any first tap: reversed once
        EXPECT_TRUE(play().stickBlock->Shielded()) << after;
    }
}

// Without quick retry the usual flow stands: the press that restarts is not the tap that starts.
TEST_F(RetryTimingTest, ThePressThatRestartsDoesNotStartTheRunByDefault) {
    for (const bool byKey : {true, false}) {
        Crash();
        ASSERT_GE(FramesUntil([&] { return main().startAllowed == 1; }), 0);
        if (byKey) PressSpace();
        else ASSERT_TRUE(Click("ResultPlayButton"));
        ASSERT_EQ(main().gameState, MainController::kReady);
        game().Seconds(2);
        EXPECT_TRUE(Built()) << byKey;
        EXPECT_EQ(main().gameState, MainController::kReady) << byKey;   // "tap to start" waits
        game().Tap({512, 900});
        EXPECT_TRUE(Spinning()) << byKey;
        ASSERT_TRUE(main().gameState == MainController::kRunning);
    }
}

// The figures, both ways: crash -> result, result -> accepted press, press -> spin. With quick
// retry the press is the only input; by default the player also taps (at once: the tap is kept).
TEST_F(RetryTimingTest, CrashToSpinInFramesBothWays) {
    struct Case { bool quick; int maxCrashToResult; int maxCrashToSpin; };
    for (const Case c : {Case{false, 91, 200}, Case{true, 36, 60}}) {
        ViewSettings::SetQuickRetry(engine().prefs(), c.quick);
        Crash();
        const int crashToResult = FramesUntil([&] { return PanelShown(4); });
        const int resultToPress = FramesUntil([&] { return main().startAllowed == 1; });
        ASSERT_GE(crashToResult, 0);
        ASSERT_GE(resultToPress, 0);
        PressSpace();
        int pressToSpin = 1;
        if (!c.quick) {
            game().Tap({512, 900});   // the player's first tap, right after the press
            pressToSpin += 2;
        }
        const int rest = FramesUntil([&] { return Spinning(); });
        ASSERT_GE(rest, 0) << "quick " << c.quick << ": the run never started";
        pressToSpin += rest;
        const int crashToSpin = crashToResult + resultToPress + pressToSpin;
        std::printf("retry frames at %d fps, quick retry %s: crash->result %d, result->press accepted %d, press->spin %d, "
                    "crash->spin %d\n", kFps, c.quick ? "on" : "off", crashToResult, resultToPress, pressToSpin, crashToSpin);
        EXPECT_LE(crashToResult, c.maxCrashToResult) << c.quick;
        EXPECT_LE(crashToSpin, c.maxCrashToSpin) << c.quick;
        EXPECT_EQ(main().gameState, MainController::kRunning) << c.quick;
    }
}

// Quick retry: every restart the result offers (Space, its play button, the restart button) is
// one press from the crash to the spinning ball; the home panel's play still waits for the tap.
TEST_F(RetryTimingTest, WithQuickRetryEveryRestartOfTheResultIsOnePress) {
    ViewSettings::SetQuickRetry(engine().prefs(), true);
    for (const char* way : {"Space", "ResultPlayButton", "RestartButton"}) {
        Crash();
        ASSERT_GE(FramesUntil([&] { return PanelShown(4); }, 36), 0) << way;
        game().Seconds(0.5f);   // the panel has slid in: a finger can hit its button
        if (std::string_view(way) == "Space") PressSpace();
        else ASSERT_TRUE(Click(way)) << way;
        ASSERT_EQ(main().gameState, MainController::kReady) << way;
        EXPECT_GE(FramesUntil([&] { return Spinning(); }, kFps / 2), 0) << way << ": no tap was needed";
    }
    play().FailAttempt();
    RunUntil([&] { return PanelShown(4); }, 1);
    ASSERT_TRUE(Click("ResultHome"));
    ASSERT_TRUE(Click("HomePlayButton"));
    game().Seconds(1);
    EXPECT_EQ(main().gameState, MainController::kReady) << "from home the first tap starts";
}

}  // namespace
}  // namespace ts::test
