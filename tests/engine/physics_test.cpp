/*
 * Places colliders in a world, moves or changes them and checks which overlaps are reported as
 * begun, and how often. A pair is reported when at least one side has detectsContacts set, and
 * then the components on both objects hear of it. Some tests run whole game frames; others call
 * the physics step directly, so that exactly one pass lies between a change and its check.
 * Overlaps is first checked against a table of known shapes, and the last test then uses it as the
 * exact answer for a large random scene.
 */
#include "platform/engine/engine.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace ts {
namespace {

// Counts the begins its object hears of and keeps the other side of the latest one.
struct ContactCounter : Component {
    int begins = 0;
    Collider* last = nullptr;
    void OnContactBegin(Collider&, Collider& other) override {
        ++begins;
        last = &other;
    }
};

class PhysicsTest : public test::GameTest {
protected:
    // Makes a root object, so the local position given is also its place in the world.
    Object& Body(const char* name, Vec3 pos) {
        Object& o = engine().world.Create(name);
        o.transform.SetLocalPosition(pos);
        return o;
    }
};

TEST_F(PhysicsTest, BeginIsReportedOncePerOverlapToBothObjects) {
    Object& mover = Body("mover", {-5, 0, 0});
    // Only the mover detects; the wall must still get its report.
    Collider::AddBox(mover, {1, 1, 1}).detectsContacts = true;
    auto& moverCount = mover.Add<ContactCounter>();
    Object& wall = Body("wall", {0, 0, 0});
    Collider::AddBox(wall, {1, 1, 1});
    auto& wallCount = wall.Add<ContactCounter>();

    game().Frames(3);
    EXPECT_EQ(moverCount.begins, 0);
    // Two boxes of width 1 whose centres are 0.5 apart overlap, since they part only at a distance
    // of 1.
    mover.transform.SetLocalPosition({0.5f, 0, 0});
    game().Frames(10);
    EXPECT_EQ(moverCount.begins, 1) << "a lasting overlap begins once";
    EXPECT_EQ(wallCount.begins, 1);
    mover.transform.SetLocalPosition({5, 0, 0});
    // The frames spent apart are needed: the overlap has to be seen as over before a new one can
    // begin.
    game().Frames(3);
    mover.transform.SetLocalPosition({0, 0, 0});
    game().Frames(3);
    EXPECT_EQ(moverCount.begins, 2) << "a new overlap after leaving begins again";
}

TEST_F(PhysicsTest, IgnoredPairsAndInactiveCollidersTakeNoPart) {
    Object& mover = Body("mover", {0, 0, 0});
    auto& moverCollider = Collider::AddSphere(mover, 1);
    moverCollider.detectsContacts = true;
    auto& count = mover.Add<ContactCounter>();
    Object& ignored = Body("ignored", {0.5f, 0, 0});
    auto& ignoredCollider = Collider::AddSphere(ignored, 1);
    // Two spheres of radius 1 lie 0.5 apart here, so nothing but this call keeps the pair from
    // being reported.
    engine().physics.IgnorePair(moverCollider, ignoredCollider);
    Object& hidden = Body("hidden", {-0.5f, 0, 0});
    Collider::AddSphere(hidden, 1);
    hidden.SetActive(false);
    game().Frames(5);
    EXPECT_EQ(count.begins, 0);
    hidden.SetActive(true);
    game().Frames(5);
    // Exactly one: the hidden sphere was in reach all along, and the ignored pair still stays
    // silent, or the count would be 2.
    EXPECT_EQ(count.begins, 1);
}

// One row of the table below. Only a is scaled and only b is turned; where a row leaves something
// out, it has no part in the outcome.
struct ShapeCase {
    const char* name;
    ColliderShape a;
    Vec3 aPos, aScale;
    ColliderShape b;
    Vec3 bPos;
    Quat bRot;
    bool overlap;
};

TEST_F(PhysicsTest, ShapesOverlapInWorldSpaceWithScale) {
    const Quat none(1, 0, 0, 0);
    const Quat turned = EulerToQuat({0, 0, 45});
    // Distances sit just on either side of touching. A unit box turned by 45 degrees reaches 0.707
    // along x, so with the other's 0.5 the limit is 1.207: 1.15 hits and 1.25 misses. A sphere of
    // radius 0.5 against a box at (0.9, 0.9) has the corner at (0.4, 0.4), 0.566 away, a miss; at
    // (0.85, 0.85) it is 0.495 away, a hit. A sphere scaled by 2 has radius 1, so the limit to the
    // other is 1.5.
    const ShapeCase cases[] = {
        {"boxes apart", ColliderShape::Box, {0, 0, 0}, {1, 1, 1}, ColliderShape::Box, {1.1f, 0, 0}, none, false},
        {"boxes touching", ColliderShape::Box, {0, 0, 0}, {1, 1, 1}, ColliderShape::Box, {0.95f, 0, 0}, none, true},
        {"scaled box reaches", ColliderShape::Box, {0, 0, 0}, {3, 1, 1}, ColliderShape::Box, {1.9f, 0, 0}, none, true},
        {"turned box corner reaches", ColliderShape::Box, {0, 0, 0}, {1, 1, 1}, ColliderShape::Box, {1.15f, 0, 0}, turned, true},
        {"turned box corner misses", ColliderShape::Box, {0, 0, 0}, {1, 1, 1}, ColliderShape::Box, {1.25f, 0, 0}, turned, false},
        {"sphere near box face", ColliderShape::Sphere, {0, 0, 0}, {1, 1, 1}, ColliderShape::Box, {0.95f, 0, 0}, none, true},
        {"sphere off box corner", ColliderShape::Sphere, {0, 0, 0}, {1, 1, 1}, ColliderShape::Box, {0.9f, 0.9f, 0}, none, false},
        {"sphere in box corner", ColliderShape::Sphere, {0, 0, 0}, {1, 1, 1}, ColliderShape::Box, {0.85f, 0.85f, 0}, none, true},
        {"scaled sphere reaches", ColliderShape::Sphere, {0, 0, 0}, {2, 2, 2}, ColliderShape::Sphere, {1.4f, 0, 0}, none, true},
        {"scaled sphere misses", ColliderShape::Sphere, {0, 0, 0}, {2, 2, 2}, ColliderShape::Sphere, {1.6f, 0, 0}, none, false},
        {"capsule end reaches box", ColliderShape::Capsule, {0, 0, 0}, {1, 1, 1}, ColliderShape::Box, {0, 1.4f, 0}, none, true},
        {"capsule side misses box", ColliderShape::Capsule, {0, 0, 0}, {1, 1, 1}, ColliderShape::Box, {1.1f, 0, 0}, none, false},
        {"capsule against sphere", ColliderShape::Capsule, {0, 0, 0}, {1, 1, 1}, ColliderShape::Sphere, {0, 1.4f, 0}, none, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Object& a = Body("a", c.aPos);
        a.transform.SetLocalScale(c.aScale);
        Collider& ca = a.Add<Collider>();
        ca.shape = c.a;
        // Box size and radius are set whatever the shape is, so rows differ only in what the table
        // says. Height is set on a alone, as no row has a capsule for b.
        ca.size = {1, 1, 1};
        ca.radius = 0.5f;
        ca.height = 2;
        Object& b = Body("b", c.bPos);
        b.transform.SetLocalRotation(c.bRot);
        Collider& cb = b.Add<Collider>();
        cb.shape = c.b;
        cb.size = {1, 1, 1};
        cb.radius = 0.5f;
        // Asked directly, with no physics step after the objects were placed, so the answer must
        // come from their present transforms.
        EXPECT_EQ(engine().physics.Overlaps(ca, cb), c.overlap);
        engine().world.Destroy(&a);
        engine().world.Destroy(&b);
        // Lets the destroyed pair go before the next row builds its own.
        game().Frame();
    }
}

// Bounds are kept in the space of each collider's root until something between the two changes:
// every kind of change below must still bring the collider onto the mover.
TEST_F(PhysicsTest, KeptBoundsFollowEveryChangeBetweenAColliderAndItsRoot) {
    struct Case {
        const char* name;
        // All changes share one signature and name only the objects they touch, so the loop below
        // can treat them alike.
        std::function<void(Object& root, Object& parent, Object& child, Collider& c, Object& elsewhere)> change;
    };
    // The collider sits 10 to the right of the mover; each change brings it onto the mover.
    const Case cases[] = {
        {"the parent moves", [](Object&, Object& parent, Object&, Collider&, Object&) { parent.transform.SetLocalPosition({-10, 0, 0}); }},
        {"the parent turns", [](Object&, Object& parent, Object&, Collider&, Object&) { parent.transform.SetLocalEulerAngles({0, 0, 180}); }},
        {"the parent mirrors", [](Object&, Object& parent, Object&, Collider&, Object&) { parent.transform.SetLocalScale({-1, 1, 1}); }},
        {"the child moves", [](Object&, Object&, Object& child, Collider&, Object&) { child.transform.SetLocalPosition({-5, 0, 0}); }},
        {"the root moves", [](Object& root, Object&, Object&, Collider&, Object&) { root.transform.SetLocalPosition({-5, 0, 0}); }},
        {"the root turns", [](Object& root, Object&, Object&, Collider&, Object&) { root.transform.SetLocalEulerAngles({0, 0, 180}); }},
        {"the child changes roots", [](Object&, Object&, Object& child, Collider&, Object& elsewhere) { child.SetParent(&elsewhere); }},
        {"the parent changes roots", [](Object&, Object& parent, Object&, Collider&, Object& elsewhere) { parent.SetParent(&elsewhere); }},
        {"the child becomes a root", [](Object&, Object&, Object& child, Collider&, Object&) {
             child.SetParent(nullptr);   // keeps its local place, now in the world: (5, 0, 0)
             child.transform.SetLocalPosition({0.5f, 0, 0});
         }},
        {"the collider becomes a moving body", [](Object&, Object&, Object&, Collider& c, Object&) {
             // Around x = 10 a width of 40 spans -10 to 30, which covers the mover at 0.
             c.size = {40, 1, 1};
             c.detectsContacts = true;   // and the mover stops being one: the pair is now tested from c
         }},
        {"the box grows", [](Object&, Object&, Object&, Collider& c, Object&) { c.size = {40, 1, 1}; }},
        {"the centre moves", [](Object&, Object&, Object&, Collider& c, Object&) { c.center = {-10, 0, 0}; }},
        {"the shape becomes a big sphere", [](Object&, Object&, Object&, Collider& c, Object&) {
             c.shape = ColliderShape::Sphere;
             // Around x = 10 a radius of 16 reaches down to -6, past the mover.
             c.radius = 16;
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Object& mover = Body("mover", {0, 0, 0});
        Collider::AddSphere(mover, 0.5f).detectsContacts = true;
        auto& count = mover.Add<ContactCounter>();
        Object& root = Body("root", {5, 0, 0});
        Object& parent = engine().world.Create("parent", &root);
        Object& child = engine().world.Create("child", &parent);
        child.transform.SetLocalPosition({5, 0, 0});
        Collider& c = Collider::AddBox(child, {1, 1, 1});
        Object& elsewhere = Body("elsewhere", {-5, 0, 0});
        for (int i = 0; i < 3; ++i) engine().physics.Step(engine().world);   // bounds kept, far from the mover
        ASSERT_EQ(count.begins, 0);
        k.change(root, parent, child, c, elsewhere);
        // A single step: the change has to be noticed in the very next pass, not some steps later.
        engine().physics.Step(engine().world);
        EXPECT_EQ(count.begins, 1);
        for (Object* o : {&mover, &root, &elsewhere, &child}) engine().world.Destroy(o);   // the child may be a root now
        game().Frame();
    }
}

// The game's walls rise from nothing under a scale tween, under a parent that stays put: the
// contact must come while the wall grows, not only once something else moves.
TEST_F(PhysicsTest, AWallGrowingUnderAScaleTweenIsMetWhileItGrows) {
    Object& mover = Body("mover", {0, 0, -3});
    Collider::AddSphere(mover, 0.5f).detectsContacts = true;
    auto& count = mover.Add<ContactCounter>();
    Object& ball = Body("ball", {0, 0, 0});
    Object& cell = engine().world.Create("cell", &ball);
    Object& wall = engine().world.Create("wall", &cell);
    // At full scale the box covers z from -4 to 0, while the sphere covers -3.5 to -2.5. The wall
    // gets there once its z scale passes 0.625, as 4 * 0.625 = 2.5.
    Collider::AddBox(wall, {1, 1, 4}, {0, 0, -2});   // stands along -z from the cell
    wall.transform.SetLocalScale({1, 1, 0});
    // Lets the flat wall be stepped first, so the growth starts from whatever was kept for a scale
    // of zero.
    game().Frames(5);
    ASSERT_EQ(count.begins, 0);
    engine().tweens.Scale(wall, {1, 1, 1}, 0.5f);
    // Twice the length of the tween, so the wall also stands still for a while; the lasting
    // overlap must not begin again.
    game().Seconds(1);
    EXPECT_EQ(count.begins, 1);
}

// A collider that stops taking part and takes part again begins its overlap anew; each way of
// switching it off must be noticed without anything else moving.
TEST_F(PhysicsTest, SwitchingAColliderOffAndOnBeginsTheOverlapAgain) {
    // One way of switching a collider off and on again; the same function does both, by its last
    // argument.
    struct Case {
        const char* name;
        std::function<void(Object& parent, Object& child, Collider& c, bool on)> set;
    };
    // For the shrinking row: the box centre is at x = 0.5 + 0.3 = 0.8. At size 1 it starts at 0.3,
    // inside the sphere's 0.5; at size 0.01 it starts at 0.795 and is clear of it.
    const Case cases[] = {
        {"the collider is disabled", [](Object&, Object&, Collider& c, bool on) { c.enabled = on; }},
        {"its object is hidden", [](Object&, Object& child, Collider&, bool on) { child.SetActive(on); }},
        {"its parent is hidden", [](Object& parent, Object&, Collider&, bool on) { parent.SetActive(on); }},
        {"it shrinks to nothing", [](Object&, Object&, Collider& c, bool on) { c.size = on ? Vec3(1) : Vec3(0.01f); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Object& mover = Body("mover", {0, 0, 0});
        Collider::AddSphere(mover, 0.5f).detectsContacts = true;
        auto& count = mover.Add<ContactCounter>();
        Object& parent = Body("parent", {0.5f, 0, 0});
        Object& child = engine().world.Create("child", &parent);
        child.transform.SetLocalPosition({0.3f, 0, 0});
        Collider& c = Collider::AddBox(child, {1, 1, 1});
        game().Frames(3);
        ASSERT_EQ(count.begins, 1);
        k.set(parent, child, c, false);
        game().Frames(3);
        EXPECT_EQ(count.begins, 1);
        // The unchanged count alone would not show that the overlap ended; an empty list of
        // contacts does, and without that end no second begin could follow.
        EXPECT_EQ(engine().physics.TrackedContacts(), 0u);
        k.set(parent, child, c, true);
        game().Frames(3);
        EXPECT_EQ(count.begins, 2);
        // The child goes with its parent, so the two roots are enough.
        for (Object* o : {&mover, &parent}) engine().world.Destroy(o);
        game().Frame();
    }
}

// A collider destroyed on its own (its object stays) leaves the pass at once, and one added to a
// tree that stands still joins it.
TEST_F(PhysicsTest, CollidersAddedAndDestroyedUnderAStillTreeJoinAndLeave) {
    Object& mover = Body("mover", {0, 0, 0});
    Collider::AddSphere(mover, 0.5f).detectsContacts = true;
    auto& count = mover.Add<ContactCounter>();
    Object& root = Body("root", {0.5f, 0, 0});
    Object& child = engine().world.Create("child", &root);
    Collider& first = Collider::AddBox(child, {1, 1, 1});
    game().Frames(3);
    ASSERT_EQ(count.begins, 1);
    // Destroys the component and not its object. The reference first must not be used after this;
    // child stays and takes the next collider.
    engine().world.Destroy(&first);
    game().Frames(3);
    EXPECT_EQ(engine().physics.TrackedContacts(), 0u);
    Collider& second = Collider::AddSphere(child, 0.5f);
    game().Frames(3);
    EXPECT_EQ(count.begins, 2);
    // Shows that the second begin came from the new collider and not from something left of the
    // old one.
    EXPECT_EQ(count.last, &second);
}

// Records every begin as an unordered pair, so a step's begins can be compared with a brute-force
// test of every pair.
struct PairRecorder : Component {
    // Shared by all recorders of the test and set right after Add; it has to be set before the
    // first step, since the callback does not check it.
    std::set<std::pair<const Collider*, const Collider*>>* begun = nullptr;
    void OnContactBegin(Collider& mine, Collider& other) override {
        // Ordering by address makes (a, b) and (b, a) the same entry, so the reports to both
        // objects count once. minmax returns references to temporaries, which live just long
        // enough for insert to copy them; do not keep its result in a variable.
        begun->insert(std::minmax<const Collider*>(&mine, &other));
    }
};

TEST_F(PhysicsTest, TheBroadPhaseNeverMissesAPairTheExactTestFinds) {
    // A fixed seed makes a failing step repeatable. The order of the draws is part of the scene:
    // one more or one fewer call changes everything after it.
    std::mt19937 rng(12345);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::set<std::pair<const Collider*, const Collider*>> begun;
    std::vector<Collider*> all;
    std::vector<Object*> roots, movers, children;
    auto addShape = [&](Object& o, bool detects) {
        Collider& c = o.Add<Collider>();
        c.shape = static_cast<ColliderShape>(rng() % 3);
        c.size = {uni(0.2f, 1.5f), uni(0.2f, 1.5f), uni(0.2f, 1.5f)};
        c.radius = uni(0.1f, 0.8f);
        c.height = uni(0.5f, 2.5f);
        c.axis = static_cast<int>(rng() % 3);
        c.center = {uni(-0.3f, 0.3f), uni(-0.3f, 0.3f), uni(-0.3f, 0.3f)};
        c.detectsContacts = detects;
        o.Add<PairRecorder>().begun = &begun;
        // Plain pointers are enough, because this test destroys nothing until it ends.
        all.push_back(&c);
    };
    // Three roots: turning with an even scale, turning with an uneven one (its children are not
    // turned, so nothing is sheared), and a deep one whose grandchildren move.
    const Vec3 rootScales[] = {Vec3(1.5f), Vec3(2.f, 0.5f, 1.f), Vec3(1.f)};
    for (int r = 0; r < 3; ++r) {
        Object& root = Body("root", {uni(-3, 3), uni(-3, 3), 0});
        root.transform.SetLocalScale(rootScales[r]);
        roots.push_back(&root);
        for (int i = 0; i < 40; ++i) {
            Object* parent = &root;
            // Only the third root gets a level in between, so that something between a collider's
            // object and its root can move.
            if (r == 2) {
                parent = &engine().world.Create("mid", &root);
                parent->transform.SetLocalPosition({uni(-4, 4), uni(-4, 4), uni(-1, 1)});
                parent->transform.SetLocalEulerAngles({uni(0, 360), uni(0, 360), uni(0, 360)});
            }
            Object& cell = engine().world.Create("cell", parent);
            cell.transform.SetLocalPosition({uni(-4, 4), uni(-4, 4), uni(-1, 1)});
            if (r != 1) cell.transform.SetLocalEulerAngles({uni(0, 360), uni(0, 360), uni(0, 360)});
            cell.transform.SetLocalScale({uni(0.5f, 2), uni(0.5f, 2), uni(0.5f, 2)});
            // True for i = 0, 13, 26 and 39: four bodies under each root, twelve in all besides
            // the five movers.
            addShape(cell, i % 13 == 0);   // a few bodies ride along under the roots
            children.push_back(&cell);
        }
    }
    for (int i = 0; i < 5; ++i) {
        Object& m = Body("mover", {uni(-6, 6), uni(-6, 6), uni(-1, 1)});
        addShape(m, true);
        movers.push_back(&m);
    }

    // Pairs that overlapped after the step before; only pairs not in here may begin now.
    std::set<std::pair<const Collider*, const Collider*>> touching;
    int begins = 0;
    for (int step = 0; step < 80; ++step) {
        for (Object* root : roots) root->transform.Rotate({uni(-20, 20), uni(-20, 20), uni(-20, 20)});
        for (Object* m : movers) m->transform.SetLocalPosition({uni(-6, 6), uni(-6, 6), uni(-1, 1)});
        for (int k = 0; k < 4; ++k) {   // a few changes below the roots
            Object* cell = children[rng() % children.size()];
            switch (rng() % 4) {
                case 0: cell->transform.SetLocalPosition({uni(-4, 4), uni(-4, 4), uni(-1, 1)}); break;
                case 1: cell->SetActive(!cell->ActiveSelf()); break;
                // Under the first two roots the cell's parent is the root itself, which has no
                // parent, so this case leaves them alone.
                case 2: if (Object* mid = cell->Parent(); mid && mid->Parent()) mid->transform.SetLocalPosition({uni(-4, 4), uni(-4, 4), 0}); break;
                // The factors add up over the steps. Only a box changes its form by this; for the
                // other shapes it is a change without effect.
                case 3: cell->Get<Collider>()->size *= uni(0.7f, 1.4f); break;
            }
        }
        // Leaves only the begins of the coming step in the set.
        begun.clear();
        engine().physics.Step(engine().world);

        std::set<std::pair<const Collider*, const Collider*>> now;
        // Tests each pair once, with the same conditions for taking part: one side must detect and
        // both objects must be active. Pairs under one root are not left out, so bodies riding
        // along must meet their neighbours too.
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                Collider* a = all[i];
                Collider* b = all[j];
                if (!a->detectsContacts && !b->detectsContacts) continue;
                if (!a->object().ActiveInHierarchy() || !b->object().ActiveInHierarchy()) continue;
                if (engine().physics.Overlaps(*a, *b)) now.insert(std::minmax<const Collider*>(a, b));
            }
        std::set<std::pair<const Collider*, const Collider*>> expected;
        // What touches now but did not before. Both inputs have to be sorted alike, which std::set
        // gives.
        std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(),
                            std::inserter(expected, expected.end()));
        // Equality catches a begin too many as well as a missed one. ASSERT ends the test at the
        // first difference.
        ASSERT_EQ(begun, expected) << "step " << step;
        begins += static_cast<int>(expected.size());
        // A pair that parted or was switched off drops out here, so it counts as new when it
        // touches again.
        touching = now;
    }
    // Without this, a scene in which nothing ever met would pass by comparing empty sets.
    EXPECT_GT(begins, 20) << "the scene should make plenty of contacts";
}

}  // namespace
}  // namespace ts
