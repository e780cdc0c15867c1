// The generational pool behind object, routine and tween ids, alone and inside engines that
// come and go.
#include "platform/engine/engine.h"
#include "platform/engine/slot_map.h"
#include "support/game_fixture.h"

#include <string>
#include <vector>

namespace ts {
namespace {

// Declared but never defined, as it serves purely as a type argument.
struct TestTag;
using Pool = SlotMap<std::string, TestTag>;

TEST(SlotMap, AnErasedIdStaysEmptyWhileItsSlotIsReused) {
    Pool pool;
    const auto first = pool.Insert("first");
    pool.Erase(first);
    const auto second = pool.Insert("second");
    EXPECT_EQ(second.index, first.index) << "the freed slot is taken again";
    // Both ids have the same index, so the lookup must tell them apart by more than the slot.
    EXPECT_EQ(pool.Find(first), nullptr);
    ASSERT_NE(pool.Find(second), nullptr);
    EXPECT_EQ(*pool.Find(second), "second");
    pool.Erase(first);   // a stale erase must not free the new value's slot
    EXPECT_NE(pool.Find(second), nullptr);
    EXPECT_EQ(pool.Size(), 1u);
}

TEST(SlotMap, AnIdOfAnotherPoolFindsNothingThere) {
    Pool a, b;
    const auto inA = a.Insert("a");
    const auto inB = b.Insert("b");
    // Index and generation agree because each pool made its first insert. That leaves the pool's
    // stamp to tell the ids apart, in Find and in the comparison alike.
    ASSERT_EQ(inA.index, inB.index);
    ASSERT_EQ(inA.generation, inB.generation);
    EXPECT_NE(a.Stamp(), b.Stamp());
    EXPECT_EQ(b.Find(inA), nullptr);
    EXPECT_EQ(a.Find(inB), nullptr);
    EXPECT_FALSE(inA == inB);
}

TEST(SlotMap, ValuesKeepTheirAddressWhileThePoolGrows) {
    Pool pool;
    const auto first = pool.Insert("kept");
    // A pointer taken before the growth would dangle if the pool moved its values when it needs
    // more room, as a plain vector does.
    const std::string* where = pool.Find(first);
    std::vector<Pool::Id> ids;
    for (int i = 0; i < 1000; ++i) ids.push_back(pool.Insert(std::to_string(i)));
    EXPECT_EQ(pool.Find(first), where);
    EXPECT_EQ(pool.SlotCount(), 1001u);
    size_t seen = 0;
    // Nothing was erased, so all the 1001 slots must be occupied and the walk must count as many
    // as Size reports.
    for (size_t i = 0; i < pool.SlotCount(); ++i) seen += pool.AtSlot(i) ? 1 : 0;
    EXPECT_EQ(seen, pool.Size());
    // The kept value holds slot 0, so the id pushed at position 499 sits in slot 500.
    EXPECT_EQ(pool.IdAt(500), ids[499]);
}

TEST(SlotMap, ClearEmptiesEveryIdMadeBefore) {
    Pool pool;
    const auto a = pool.Insert("a"), b = pool.Insert("b");
    pool.Clear();
    EXPECT_EQ(pool.Size(), 0u);
    EXPECT_EQ(pool.Find(a), nullptr);
    EXPECT_EQ(pool.Find(b), nullptr);
    const auto c = pool.Insert("c");
    EXPECT_EQ(c.index, a.index) << "the first slot is handed out first again";
    // The value c now lives in the slot that a had, and a must still miss it. Clear therefore may
    // not let ids repeat when it starts again from the first slot.
    EXPECT_EQ(pool.Find(a), nullptr);
    EXPECT_EQ(*pool.Find(c), "c");
}

struct Waiter : Component {
    // It never ends by itself, so a false IsRunning cannot come from a routine that simply
    // finished.
    Routine Forever() {
        for (;;) co_await NextFrame();
    }
};

using EngineIdsTest = test::GameTest;

// Each id is made in a fresh engine at the very slot and generation the old one had, so only
// the world it records tells them apart.
TEST_F(EngineIdsTest, IdsOfAnEngineThatIsGoneReadAsEmptyInTheNextOne) {
    Object& old = engine().world.Create("old");
    auto& oldWaiter = old.Add<Waiter>();
    const Ref<Object> oldRef(old);
    const RoutineId oldRoutine = oldWaiter.StartRoutine(oldWaiter.Forever());
    const TweenId oldTween = engine().tweens.Scale(old, {2, 2, 2}, 1).Id();

    // This replaces the engine, so old and oldWaiter must not be touched from here on. The Ref and
    // the two ids are plain values and may still be used.
    StartGame();
    Object& fresh = engine().world.Create("fresh");
    auto& freshWaiter = fresh.Add<Waiter>();
    // Equal slots are a precondition here and for the two asserts below: with different ones the
    // stale ids would miss anyway and the test would prove nothing.
    ASSERT_EQ(Ref<Object>(fresh).handle().index, oldRef.handle().index);
    const RoutineId freshRoutine = freshWaiter.StartRoutine(freshWaiter.Forever());
    const TweenId freshTween = engine().tweens.Scale(fresh, {2, 2, 2}, 1).Id();
    ASSERT_EQ(freshRoutine.index, oldRoutine.index);
    ASSERT_EQ(freshTween.index, oldTween.index);

    EXPECT_FALSE(oldRef) << "a Ref kept across engines must not reach the new engine's object";
    EXPECT_FALSE(engine().routines.IsRunning(oldRoutine));
    EXPECT_FALSE(engine().tweens.IsActive(oldTween));
    // Both stale ids point at slots that are in use again, so a lookup by index alone would end
    // the fresh routine and the fresh tween.
    engine().routines.Stop(oldRoutine);
    engine().tweens.Kill(oldTween);
    EXPECT_TRUE(engine().routines.IsRunning(freshRoutine)) << "a stale id stops nothing";
    EXPECT_TRUE(engine().tweens.IsActive(freshTween));
}

TEST_F(EngineIdsTest, ARefIntoAWorldBesideTheRunningOneReadsAsEmpty) {
    Object& running = engine().world.Create("running");
    // A second world fills its own first slot, which gives its object the same index as the one in
    // the engine's world.
    World aside;
    Object& other = aside.Create("aside");
    const Ref<Object> ref(other);
    ASSERT_EQ(ref.handle().index, Ref<Object>(running).handle().index);
    EXPECT_FALSE(ref) << "it would otherwise name the running world's object in the same slot";
}

}  // namespace
}  // namespace ts
