/*
 * Checks the easing curves as plain functions, then tweens as a running game plays them. Each game
 * test creates objects, starts tweens through engine().tweens with their options chained on, and
 * advances the game by seconds. Values in mid-flight are compared with a tolerance or a bound,
 * since they depend on where the frames fall, while a finished tween must land on its goal. Waits
 * meant to reach the end run a little past it for the same reason.
 */
#include "platform/engine/engine.h"
#include "support/game_fixture.h"

#include <cmath>

namespace ts {
namespace {

using TweenTest = test::GameTest;

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // The loop counts on the enumerators running without gaps from 0 to InOutBounce. An ease added
    // after that one would not be covered until the bound is moved.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0.f), 0.f, 1e-5f);
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1.f), 1.f, 1e-5f);
    }
    EXPECT_NEAR(EaseValue(Ease::Linear, 0.25f), 0.25f, 1e-6f);
    // Out-quad is 1 - (1 - t)^2, so t = 0.5 gives 1 - 0.25 = 0.75.
    EXPECT_NEAR(EaseValue(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.f) << "out-back overshoots before settling";
}

TEST_F(TweenTest, MoveReachesGoalWithDefaultEaseAndCallsBack) {
    Object& o = engine().world.Create("o");
    bool done = false;
    engine().tweens.LocalMove(o, {10, 0, 0}, 1.f).OnComplete([&] { done = true; });
    game().Seconds(0.5f);
    // out-quad at half time covers three quarters of the way
    EXPECT_NEAR(o.transform.LocalPosition().x, 7.5f, 0.3f);
    game().Seconds(0.6f);
    EXPECT_FLOAT_EQ(o.transform.LocalPosition().x, 10.f);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, RelativeDelayAndAxisMask) {
    Object& o = engine().world.Create("o");
    o.transform.SetLocalScale({2, 3, 4});
    // The goal is added to the start value, so z goes from 4 to 4 + 1 = 5. The mask leaves x and y
    // at 2 and 3 although the goal names 0 for them.
    engine().tweens.Scale(o, {0, 0, 1}, 0.5f, axes::Z).SetRelative().SetDelay(0.5f).SetEase(Ease::Linear);
    game().Seconds(0.5f);
    EXPECT_FLOAT_EQ(o.transform.LocalScale().z, 4.f) << "nothing moves during the delay";
    // Brings the clock to 1.1 seconds, past the 0.5 of delay and the 0.5 of play.
    game().Seconds(0.6f);
    EXPECT_EQ(o.transform.LocalScale(), Vec3(2, 3, 5));
}

TEST_F(TweenTest, LoopsRestartAndYoyoAndForever) {
    Object& a = engine().world.Create("a");
    Object& b = engine().world.Create("b");
    Object& c = engine().world.Create("c");
    engine().tweens.LocalMove(a, {1, 0, 0}, 1.f).SetEase(Ease::Linear).SetLoops(2, LoopType::Restart);
    engine().tweens.LocalMove(b, {1, 0, 0}, 1.f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    const TweenId forever = engine().tweens.LocalMove(c, {1, 0, 0}, 1.f).SetLoops(-1).Id();
    // Half way through the second loop both stand near 0.5, one on its way up again and the other
    // on its way back. The two loop types differ only in where they end, which is checked at 2.1
    // seconds.
    game().Seconds(1.5f);
    EXPECT_NEAR(a.transform.LocalPosition().x, 0.5f, 0.05f);
    EXPECT_NEAR(b.transform.LocalPosition().x, 0.5f, 0.05f);
    game().Seconds(0.6f);
    EXPECT_FLOAT_EQ(a.transform.LocalPosition().x, 1.f);
    EXPECT_FLOAT_EQ(b.transform.LocalPosition().x, 0.f) << "a yoyo of two loops ends where it started";
    game().Seconds(5);
    EXPECT_TRUE(engine().tweens.IsActive(forever));
}

TEST_F(TweenTest, SequenceRunsInOrderWithJoinIntervalAndCallback) {
    Object& o = engine().world.Create("o");
    int calls = 0;
    auto& tw = engine().tweens;
    // The move and the joined scale share 0 to 0.5 seconds, the interval lasts until 1.0, the
    // callback comes there, and the last move runs until 1.5.
    tw.Sequence(&o)
        .Append(tw.LocalMove(o, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Join(tw.Scale(o, {2, 2, 2}, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] { ++calls; })
        .Append(tw.LocalMove(o, {1, 5, 0}, 0.5f).SetEase(Ease::Linear));
    game().Seconds(0.25f);
    EXPECT_NEAR(o.transform.LocalPosition().x, 0.5f, 0.05f);
    // The scale starts at 1, so half way to 2 is 1.5.
    EXPECT_NEAR(o.transform.LocalScale().x, 1.5f, 0.05f);
    // Now at 0.75 seconds, in the middle of the interval: the first step is over, but the callback
    // is not yet due.
    game().Seconds(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(o.transform.LocalPosition().y, 0.f) << "the interval holds the last step back";
    // Now at 1.55 seconds, just past the end of the last move.
    game().Seconds(0.8f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(o.transform.LocalPosition(), Vec3(1, 5, 0));
}

TEST_F(TweenTest, KillCompleteAndPauseByTarget) {
    Object& a = engine().world.Create("a");
    Object& b = engine().world.Create("b");
    auto& image = b.Add<Image>();
    int callbacks = 0;
    engine().tweens.LocalMove(a, {4, 0, 0}, 1.f).OnComplete([&] { ++callbacks; });
    engine().tweens.Fade(image, 0.f, 1.f).OnComplete([&] { ++callbacks; });
    game().Seconds(0.2f);
    // Kill and Complete return how many tweens they ended, so 1 also shows that the other object's
    // tween was left alone.
    EXPECT_EQ(engine().tweens.Kill(a), 1);
    EXPECT_LT(a.transform.LocalPosition().x, 4.f) << "a kill leaves the value where it was";
    EXPECT_EQ(engine().tweens.Complete(b), 1) << "a component's tween counts as its object's";
    EXPECT_FLOAT_EQ(image.color.a, 0.f);
    EXPECT_EQ(callbacks, 1) << "complete calls back, kill does not";

    // The kill left x somewhere between 0 and 4, so a tween towards 0 would visibly move it if the
    // pause did not hold.
    engine().tweens.LocalMove(a, {0, 0, 0}, 1.f);
    engine().tweens.Pause(a);
    const float x = a.transform.LocalPosition().x;
    game().Seconds(0.5f);
    EXPECT_FLOAT_EQ(a.transform.LocalPosition().x, x);
}

TEST_F(TweenTest, TweenOfDestroyedTargetEndsQuietly) {
    Object& o = engine().world.Create("o");
    bool called = false;
    engine().tweens.Scale(o, {5, 5, 5}, 1.f).OnComplete([&] { called = true; });
    engine().world.Destroy(&o);
    // Longer than the tween's duration, so a tween that outlived its target would have completed
    // and called back by now.
    game().Seconds(1.5f);
    EXPECT_FALSE(called);
    EXPECT_EQ(engine().tweens.ActiveCount(), 0u);
}

// The targets a tween holds besides an object: a material (killed by it, ended quietly when it is
// gone) and a setter (handed the value each frame, the goal exactly at the end).
TEST_F(TweenTest, MaterialAndValueTweensReachTheirTargetsAndEndWithThem) {
    Object& holder = engine().world.Create("holder");
    // One material plays to its goal, one is freed half way, and one has its tween killed.
    auto kept = std::make_shared<Material>(), dropped = std::make_shared<Material>(), killed = std::make_shared<Material>();
    int callbacks = 0;
    engine().tweens.Color(kept, holder, Color(1, 0, 0, 1), 1.f).OnComplete([&] { ++callbacks; });
    engine().tweens.Color(dropped, holder, Color(0, 1, 0, 1), 1.f).OnComplete([&] { ++callbacks; });
    engine().tweens.Color(killed, holder, Color(0, 0, 1, 1), 1.f);
    // The start value lies outside the range from 2 to 8, so the checks at half time also prove
    // that the setter has been called.
    float value = -1;
    engine().tweens.Value(holder, 2.f, 8.f, 1.f, [&](float v) { value = v; }).OnComplete([&] { ++callbacks; });
    game().Seconds(0.5f);
    EXPECT_GT(value, 2.f);
    EXPECT_LT(value, 8.f);
    EXPECT_EQ(engine().tweens.Kill(*killed), 1);
    // This drops the test's pointer to the material. The tween must not keep it alive, or it would
    // run on to its goal and callbacks would reach 3.
    dropped.reset();
    game().Seconds(0.7f);
    EXPECT_FLOAT_EQ(kept->color.r, 1.f);
    EXPECT_FLOAT_EQ(kept->color.g, 0.f);
    EXPECT_FLOAT_EQ(value, 8.f);
    EXPECT_EQ(callbacks, 2) << "the kept material's and the value's; the gone material's ends quietly";
    EXPECT_EQ(engine().tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, JumpHopsAndLandsOnGoal) {
    Object& o = engine().world.Create("o");
    // A relative goal of zero means landing where it started, so y shows the hop alone: a height
    // of 30 at half time and 0 at the end.
    engine().tweens.Jump(o, {0, 0, 0}, 30.f, 1, 1.f).SetRelative();
    game().Seconds(0.5f);
    EXPECT_NEAR(o.transform.LocalPosition().y, 30.f, 1.5f);
    game().Seconds(0.6f);
    EXPECT_FLOAT_EQ(o.transform.LocalPosition().y, 0.f);
}

}  // namespace
}  // namespace ts
