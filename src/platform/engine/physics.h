#pragma once
// Colliders and contact-begin events. Every collider marked `detectsContacts` (the moving things,
// like the stick) is tested against all others once per fixed step, and a pair reports its begin
// once per overlap to both objects. Colliders are grouped by the root of their hierarchy, with
// bounds kept in the root's space until something between a collider and its root changes: the
// ball's cells turn with their container without a single bound being recomputed, and a moving
// body is brought into each root's space once to find the few colliders near it.
#include "platform/engine/math.h"
#include "platform/engine/object.h"

#include <vector>

namespace ts {

namespace physics_detail {
struct WorldShape;   // a collider's shape worked out in world space
}

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
public:
    Collider() { receivesUpdate_ = false; }
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};               // box
    float radius = 0.5f;              // sphere, capsule
    float height = 2;                 // capsule, end to end
    int axis = 1;                     // capsule: 0 x, 1 y, 2 z
    bool detectsContacts = false;     // tested against every other collider (a moving body)

    static Collider& AddBox(Object& o, Vec3 size, Vec3 center = {0, 0, 0});
    static Collider& AddSphere(Object& o, float radius, Vec3 center = {0, 0, 0});
    static Collider& AddCapsule(Object& o, float radius, float height, int axis = 1, Vec3 center = {0, 0, 0});

private:
    friend class Physics;
    // What the cached bounds were made from; any difference makes them stale.
    struct Shape {
        ColliderShape shape;
        Vec3 center, size;
        float radius, height;
        int axis;
    };
    Shape CurrentShape() const { return {shape, center, size, radius, height, axis}; }
    struct RootBounds {
        bool valid = false;
        Handle root;
        const Object* rootObject = nullptr;
        const Object* top = nullptr;   // the root's child on the way to the collider; none on the root itself
        uint64_t pathStamp = 0;   // the newest transform stamp between the collider and its root
        uint64_t checkedAt = 0;   // the transform clock when the path was last known unchanged
        Shape made{};
        Vec3 lo{0}, hi{0};        // in the root's local space
        float round = 0;          // the radius in them, which an uneven root scale can stretch
        uint32_t group = 0;       // where the last step found its root's group
        uint32_t order = 0;       // its place among this step's colliders
    };
    mutable RootBounds cache_;
};

class Physics {
public:
    void IgnorePair(const Collider& a, const Collider& b, bool ignore = true);
    bool Overlaps(const Collider& a, const Collider& b) const;   // exact test in world space
    void Step(class World& world);                                 // one fixed step: finds new contacts, sends begins
    size_t TrackedContacts() const { return touching_.size(); }
    void Clear();

private:
    struct Pair {
        Handle a, b;
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    static Pair Key(const Collider& a, const Collider& b);
    bool IsIgnored(const Pair& p) const;

    // The participating colliders under one root, indexed along x of the root's space.
    struct Entry {
        Vec3 lo, hi;
        const Collider* collider;
    };
    struct Group {
        Handle root;                                 // empty: a free slot
        const Object* rootObject = nullptr;
        std::vector<const Collider*> members, lastMembers;
        bool changed = true;                         // members or their bounds differ from the index
        std::vector<Entry> entries;                  // by bucket of lo.x
        std::vector<uint32_t> bucketStart, bucketFill;
        float bucketMin = 0, bucketWidth = 1, widest = 0, round = 0;
        Vec3 lo{0}, hi{0};                           // around every entry
        bool frameReady = false, invertible = false; // the root's inverse, worked out once per step
        glm::mat3 toRoot{1.f};
        Vec3 rootOrigin{0};
        float stretch = 1;                           // the root's largest scale over its smallest
    };
    Group& GroupFor(const Collider& c, const Object& root);
    void Refresh(const Collider& c, const World& world);   // keeps or remakes its root-space bounds; files it under its root
    void RebuildIndex(Group& g);
    void PrepareFrame(Group& g);
    void Query(Group& g, const Collider& mover, const physics_detail::WorldShape& wm);
    void Consider(const Collider& mover, const physics_detail::WorldShape& wm, const Collider& other);

    std::vector<Pair> touching_, touchingNext_;
    std::vector<Pair> ignored_;
    std::vector<const Collider*> movers_, hits_;
    std::vector<Group> groups_;
    std::vector<uint32_t> freeGroups_;
    std::vector<Entry> entryScratch_;
    struct Begin { Handle a, b; };
    std::vector<Begin> begins_;   // scratch, reused by every step
};

}  // namespace ts
