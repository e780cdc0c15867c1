/*
 * Runs coroutines on components and checks at which frame each one resumes, or that it never does.
 * The routines of Runner append a number to steps after each wait, so the vector is a trace of how
 * far a body has come. Each test starts a routine through StartRoutine, moves the game on by
 * frames or seconds, and compares the trace or asks the engine's routines whether one is still
 * running.
 */
#include "platform/engine/engine.h"
#include "support/game_fixture.h"

#include <vector>

namespace ts {
namespace {

struct Runner : Component {
    std::vector<int> steps;
    Routine Timed() {
        steps.push_back(1);
        co_await Wait(0.5f);
        steps.push_back(2);
        co_await NextFrame();
        steps.push_back(3);
        // The outer routine stays suspended until Nested has finished, which puts 4 ahead of 5.
        co_await Nested();
        steps.push_back(5);
    }
    Routine Nested() {
        co_await Wait(0.1f);
        steps.push_back(4);
    }
    // The id is known only after StartRoutine has returned, and the body has by then run to its
    // first wait. So it takes a pointer and reads it after that wait.
    Routine StopsItself(RoutineId* self) {
        steps.push_back(1);
        co_await NextFrame();
        StopRoutine(*self);
        steps.push_back(2);   // runs to the next suspension, then never again
        co_await NextFrame();
        steps.push_back(3);
    }
};

using RoutineTest = test::GameTest;

TEST_F(RoutineTest, StepsFollowWaitsAndNestedRoutines) {
    auto& r = engine().world.Create("r").Add<Runner>();
    r.StartRoutine(r.Timed());
    EXPECT_EQ(r.steps, (std::vector<int>{1})) << "a routine runs at once until its first wait";
    // Stops just short of the 0.5 second wait. The loop below then goes frame by frame and ends on
    // the frame that adds 2, so the next single frame tests NextFrame alone.
    game().Seconds(0.45f);
    EXPECT_EQ(r.steps.size(), 1u);
    for (int i = 0; i < 10 && r.steps.size() < 2; ++i) game().Frame();
    EXPECT_EQ(r.steps, (std::vector<int>{1, 2}));
    game().Frame();
    EXPECT_EQ(r.steps, (std::vector<int>{1, 2, 3})) << "a frame wait resumes in the very next frame";
    game().Seconds(0.15f);
    EXPECT_EQ(r.steps, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(engine().routines.RunningCount(), 0u);
}

TEST_F(RoutineTest, StoppedOrOrphanedRoutinesNeverResume) {
    auto& a = engine().world.Create("a").Add<Runner>();
    const RoutineId id = a.StartRoutine(a.Timed());
    // The routine is stopped inside its first wait, and the second that follows is longer than
    // that wait, so a missed stop would add a 2.
    a.StopRoutine(id);
    game().Seconds(1);
    EXPECT_EQ(a.steps, (std::vector<int>{1}));

    Object& owner = engine().world.Create("b");
    auto& b = owner.Add<Runner>();
    b.StartRoutine(b.Timed());
    engine().world.Destroy(&owner);
    game().Seconds(1);   // b is freed; its routine must not touch it
    EXPECT_EQ(engine().routines.RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutineMayStopItself) {
    auto& r = engine().world.Create("r").Add<Runner>();
    RoutineId id;
    id = r.StartRoutine(r.StopsItself(&id));
    game().Frames(3);
    EXPECT_EQ(r.steps, (std::vector<int>{1, 2}));
    EXPECT_FALSE(engine().routines.IsRunning(id));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterRender) {
    std::vector<std::string> order;
    engine().render = [&] { order.push_back("render"); };
    struct Capturer : Component {
        std::vector<std::string>* order;
        Routine Run() {
            co_await EndOfFrame();
            order->push_back("end of frame");
        }
    };
    auto& c = engine().world.Create("c").Add<Capturer>();
    c.order = &order;
    c.StartRoutine(c.Run());
    game().Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"render", "end of frame"}));
}

}  // namespace
}  // namespace ts
