#include "platform/engine/engine.h"
#include "support/game_fixture.h"

namespace ts {
namespace {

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
    Object& Body(const char* name, Vec3 pos) {
        Object& o = engine().world.Create(name);
        o.transform.SetLocalPosition(pos);
        return o;
    }
};

TEST_F(PhysicsTest, BeginIsReportedOncePerOverlapToBothObjects) {
    Object& mover = Body("mover", {-5, 0, 0});
    Collider::AddBox(mover, {1, 1, 1}).detectsContacts = true;
    auto& moverCount = mover.Add<ContactCounter>();
    Object& wall = Body("wall", {0, 0, 0});
    Collider::AddBox(wall, {1, 1, 1});
    auto& wallCount = wall.Add<ContactCounter>();

    game().Frames(3);
    EXPECT_EQ(moverCount.begins, 0);
    mover.transform.SetLocalPosition({0.5f, 0, 0});
    game().Frames(10);
    EXPECT_EQ(moverCount.begins, 1) << "a lasting overlap begins once";
    EXPECT_EQ(wallCount.begins, 1);
    mover.transform.SetLocalPosition({5, 0, 0});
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
    engine().physics.IgnorePair(moverCollider, ignoredCollider);
    Object& hidden = Body("hidden", {-0.5f, 0, 0});
    Collider::AddSphere(hidden, 1);
    hidden.SetActive(false);
    game().Frames(5);
    EXPECT_EQ(count.begins, 0);
    hidden.SetActive(true);
    game().Frames(5);
    EXPECT_EQ(count.begins, 1);
}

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
        ca.size = {1, 1, 1};
        ca.radius = 0.5f;
        ca.height = 2;
        Object& b = Body("b", c.bPos);
        b.transform.SetLocalRotation(c.bRot);
        Collider& cb = b.Add<Collider>();
        cb.shape = c.b;
        cb.size = {1, 1, 1};
        cb.radius = 0.5f;
        EXPECT_EQ(engine().physics.Overlaps(ca, cb), c.overlap);
        engine().world.Destroy(&a);
        engine().world.Destroy(&b);
        game().Frame();
    }
}

}  // namespace
}  // namespace ts
