// The motion rules are the play's own: a raised and a sunk wall follow the curves anything that
// predicts the play evaluates, a wall predicted from its cell's state is the wall then shown, the
// curves' ease is the tweens' default, and the spin speeds up as the rules say.
#include "play_fixture.h"

#include "gameplay/motion_rules.h"

#include <cmath>

namespace ts::test {
namespace {

class MotionRulesTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        LoadPlay(1, 1);
        StartAttempt();
        WaitUntilBuilt();
    }
    BlockManager* FirstIn(CellState state) {
        for (BlockManager* c : Cells())
            if (c->cellState == state) return c;
        return nullptr;
    }
};

TEST_F(MotionRulesTest, ARaisedWallAndTheWallItSinksFollowTheCurves) {
    BlockManager* dot = FirstIn(CellState::Dot);
    BlockManager* wall = FirstIn(CellState::Wall);
    ASSERT_NE(dot, nullptr);
    ASSERT_NE(wall, nullptr);
    const float fromDepth = wall->wallPart->transform.LocalScale().z;
    dot->BeginRaise(*dot);
    ASSERT_EQ(wall->cellState, CellState::Sinking);
    float elapsed = 0;
    for (int frame = 0; frame < 200; ++frame) {
        game().Frame();
        elapsed += game().options().frameSeconds;
        const Vec3 raised = dot->wallPart->transform.LocalScale();
        const glm::vec3 expected = motion::RaisingWallScale(elapsed);
        ASSERT_NEAR(raised.x, expected.x, 1e-4f) << elapsed;
        ASSERT_NEAR(raised.y, expected.y, 1e-4f) << elapsed;
        ASSERT_NEAR(raised.z, expected.z, 1e-4f) << elapsed;
        ASSERT_NEAR(wall->wallPart->transform.LocalScale().z, motion::SinkingWallDepth(elapsed, fromDepth), 1e-4f) << elapsed;
    }
}

// What the autoplay bot predicts of a wall from its cell's state and timer now is what the play
// shows that many frames later: a rising, a sinking and a standing wall, and a dot before and
// after its timer runs out and it rises.
TEST_F(MotionRulesTest, AWallPredictedFromItsStateAndTimerIsTheWallThePlayShows) {
    BlockManager* rising = FirstIn(CellState::Dot);
    ASSERT_NE(rising, nullptr);
    rising->BeginRaise(*rising);
    BlockManager* sinking = FirstIn(CellState::Sinking);
    BlockManager* standing = FirstIn(CellState::Wall);
    BlockManager* dot = FirstIn(CellState::Dot);
    ASSERT_TRUE(sinking && standing && dot);
    const float dt = game().options().frameSeconds;
    constexpr int kBeforeDotsRise = 150;   // the walls stand and sink undisturbed until the dots rise
    ASSERT_GT(dot->stateTimer, static_cast<float>(kBeforeDotsRise) * dt);
    const int dotRisen = static_cast<int>(std::ceil((dot->stateTimer + 0.5f) / dt));

    struct Case {
        BlockManager* cell;
        int frames;
        float tolerance;   // a dot rises on the frame its timer crosses zero, up to a frame late
        bool shown = false;
        glm::vec3 scale{0};
    };
    Case cases[] = {{rising, 6, 1e-3f},  {rising, 60, 1e-3f},   {rising, kBeforeDotsRise, 1e-3f},
                    {sinking, 60, 1e-3f}, {sinking, kBeforeDotsRise, 1e-3f}, {standing, kBeforeDotsRise, 1e-3f},
                    {dot, kBeforeDotsRise, 0}, {dot, dotRisen, 0.02f}};
    for (Case& c : cases) {
        const Object& wall = *c.cell->wallPart;
        c.shown = motion::WallScaleAfter(c.cell->cellState, c.cell->stateTimer, static_cast<float>(c.frames) * dt,
                                         wall.transform.LocalScale(), wall.ActiveSelf(), c.scale);
    }
    for (int frame = 1; frame <= dotRisen; ++frame) {
        game().Frame();
        for (const Case& c : cases) {
            if (c.frames != frame) continue;
            const Object& wall = *c.cell->wallPart;
            if (!c.shown) {
                EXPECT_EQ(c.cell->cellState, CellState::Dot) << frame;
                continue;
            }
            ASSERT_TRUE(wall.ActiveSelf()) << frame;
            const Vec3 shown = wall.transform.LocalScale();
            EXPECT_NEAR(shown.x, c.scale.x, c.tolerance) << frame;
            EXPECT_NEAR(shown.y, c.scale.y, c.tolerance) << frame;
            EXPECT_NEAR(shown.z, c.scale.z, c.tolerance) << frame;
        }
    }
}

TEST_F(MotionRulesTest, TheWallCurvesUseTheTweensDefaultEase) {
    for (int i = 0; i <= 100; ++i) {
        const float x = static_cast<float>(i) / 100.f;
        EXPECT_FLOAT_EQ(motion::WallEase(x), EaseValue(Ease::OutQuad, x)) << x;
    }
}

TEST_F(MotionRulesTest, TheRunningSpinEasesTowardItsMaximumAsTheRulesSay) {
    const float level1 = motion::StartSpinSpeed(1);
    EXPECT_FLOAT_EQ(play().spinSpeed, level1);
    Tap();   // the first tap: the run begins, and the same frame's spin step speeds up once
    const float dt = game().options().frameSeconds;
    float expected = motion::AccelerateSpin(level1, play().maxSpinSpeed, play().spinAcceleration, dt);
    EXPECT_FLOAT_EQ(play().spinSpeed, expected);
    for (int i = 0; i < 30; ++i) {
        game().Frame();
        expected = motion::AccelerateSpin(expected, play().maxSpinSpeed, play().spinAcceleration, dt);
    }
    EXPECT_FLOAT_EQ(play().spinSpeed, expected);
    EXPECT_EQ(stick().direction, -1);   // the tap that started the run reversed it once
}

}  // namespace
}  // namespace ts::test
