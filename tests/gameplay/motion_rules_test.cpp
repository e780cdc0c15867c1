// The motion rules are the play's own: a raised and a sunk wall follow the curves anything that
// predicts the play evaluates, the curves' ease is the tweens' default, and the spin speeds up
// as the rules say.
#include "play_fixture.h"

#include "gameplay/motion_rules.h"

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
