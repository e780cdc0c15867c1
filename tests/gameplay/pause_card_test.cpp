// The pause of a solo run, by frames: the card on Escape or a focus loss, time standing still
// under it, the 3-2-1 countdown on resume, the shield once the spin goes on, and home.
#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/pause_card.h"
#include "gameplay/player_controller.h"
#include "support/main_scene_fixture.h"
#include "platform/engine/ui.h"

namespace ts::test {
namespace {

class PauseCardTest : public MainSceneTest {
protected:
    PauseCard& pause() { return *main().pauseCard; }
    bool CardShown() { return pause().card->ActiveInHierarchy(); }
    bool CountdownShown() { return pause().countdownLabel->object().ActiveInHierarchy(); }
    Quat BallTurn() { return play().worldBall->transform.LocalRotation(); }
    void RunForAWhile() {   // into the run, its first tap's shield ended by hand
        StartAttemptAndTap();
        game().Seconds(0.5f);
        play().stickBlock->cellState = BlockManager::kDot;
    }
};

TEST_F(PauseCardTest, EscapeInARunShowsTheCardAndNothingOfThePlayMoves) {
    RunForAWhile();
    game().PressKey(Key::Escape);
    game().Frame();
    ASSERT_TRUE(CardShown());
    EXPECT_EQ(pause().CurrentPhase(), PauseCard::Phase::Card);
    EXPECT_EQ(main().gameState, MainController::kRunning);
    const double clock = engine().time.Elapsed();
    const Quat turn = BallTurn();
    game().Tap({20, 300});   // on the shade: the card's, not a turn
    game().PressKey(Key::Space);
    game().Frames(120);
    EXPECT_EQ(engine().time.Elapsed(), clock);
    EXPECT_EQ(BallTurn(), turn);
    EXPECT_FALSE(play().stickBlock->Shielded());
    EXPECT_EQ(main().gameState, MainController::kRunning);
}

// 60 frames a second: each number shows for a second, then the ball turns again, shielded.
TEST_F(PauseCardTest, ResumeCountsDownThreeTwoOneThenTheSpinGoesOnShielded) {
    RunForAWhile();
    game().PressKey(Key::Escape);
    game().Frame();
    ASSERT_TRUE(Click("PauseResume"));
    EXPECT_FALSE(CardShown());
    const Quat turn = BallTurn();
    const struct { int frame; const char* shown; } steps[] = {{20, "3"}, {50, "3"}, {80, "2"}, {140, "1"}, {170, "1"}};
    int at = 0;
    for (const auto& step : steps) {
        game().Frames(step.frame - at);
        at = step.frame;
        ASSERT_TRUE(CountdownShown()) << step.frame;
        EXPECT_EQ(pause().countdownLabel->GetText(), step.shown) << step.frame;
        EXPECT_TRUE(engine().time.held) << step.frame;
        EXPECT_EQ(BallTurn(), turn) << step.frame;
    }
    game().Frames(15);   // a little past 3 s
    EXPECT_FALSE(CountdownShown());
    EXPECT_FALSE(engine().time.held);
    EXPECT_EQ(pause().CurrentPhase(), PauseCard::Phase::Off);
    EXPECT_TRUE(play().stickBlock->Shielded());   // coming back must not cost the attempt
    game().Frame();
    EXPECT_NE(BallTurn(), turn);
}

// `pausable` tells a browser when Back would pause (it then keeps a history entry for that Back):
// in a run and in its countdown, not with the card up, where Back leaves.
TEST_F(PauseCardTest, EscapeOnTheCardResumesAndDuringTheCountdownPausesAgain) {
    RunForAWhile();
    EXPECT_TRUE(engine().time.pausable);
    game().PressKey(Key::Escape);
    game().Frame();
    EXPECT_FALSE(engine().time.pausable);
    game().PressKey(Key::Escape);
    game().Frame();
    EXPECT_EQ(pause().CurrentPhase(), PauseCard::Phase::Countdown);
    EXPECT_TRUE(engine().time.pausable);
    game().Frames(60);
    game().PressKey(Key::Escape);
    game().Frame();
    EXPECT_EQ(pause().CurrentPhase(), PauseCard::Phase::Card);
    game().Frames(300);   // the stopped countdown never lets the play go on its own
    EXPECT_TRUE(CardShown());
    EXPECT_TRUE(engine().time.held);
}

TEST_F(PauseCardTest, HomeFromTheCardLeavesTheAttemptWithTheTimeRunning) {
    RunForAWhile();
    game().PressKey(Key::Escape);
    game().Frame();
    ASSERT_TRUE(Click("PauseHome"));
    EXPECT_FALSE(CardShown());
    EXPECT_FALSE(engine().time.held);
    EXPECT_EQ(main().currentPanel, PanelFlow::Home);
    EXPECT_TRUE(PanelShown(1));
    const double clock = engine().time.Elapsed();
    game().Frames(10);
    EXPECT_GT(engine().time.Elapsed(), clock);
    StartAttemptAndTap();   // and the next attempt plays as any other
    EXPECT_EQ(pause().CurrentPhase(), PauseCard::Phase::Off);
}

// Outside a run Escape keeps its meaning: home has no card, the result goes home.
TEST_F(PauseCardTest, EscapeOutsideARunOpensNoCard) {
    game().PressKey(Key::Escape);
    game().Frames(2);
    EXPECT_EQ(pause().CurrentPhase(), PauseCard::Phase::Off);
    EXPECT_FALSE(engine().time.pausable);
    ASSERT_TRUE(Click("HomePlayButton"));
    RunUntil([&] { return play().playPhase == 0; }, 5);
    game().PressKey(Key::Escape);   // ready, not yet running: nothing moves, nothing to pause
    game().Frames(2);
    EXPECT_EQ(pause().CurrentPhase(), PauseCard::Phase::Off);
    EXPECT_FALSE(engine().time.held);
}

}  // namespace
}  // namespace ts::test
