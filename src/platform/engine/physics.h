#pragma once
// Colliders and contact-begin events. Brute force is plenty at this game's size: every collider
// marked `detectsContacts` (the moving things, like the stick) is tested against all others once
// per fixed step, and a pair reports its begin once per overlap to both objects.
#include "platform/engine/math.h"
#include "platform/engine/object.h"

#include <vector>

namespace ts {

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
};

class Physics {
public:
    void IgnorePair(const Collider& a, const Collider& b, bool ignore = true);
    bool Overlaps(const Collider& a, const Collider& b) const;   // exact test in world space
    void Step(class World& world);                                 // one fixed step: finds new contacts, sends begins
    size_t TrackedContacts() const { return touching_.size(); }
    void Clear() { touching_.clear(); ignored_.clear(); }

private:
    struct Pair {
        Handle a, b;
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    static Pair Key(const Collider& a, const Collider& b);
    bool IsIgnored(const Pair& p) const;

    std::vector<Pair> touching_, touchingNext_;
    std::vector<Pair> ignored_;
    std::vector<const Collider*> movers_, all_;
    struct Begin { Handle a, b; };
    std::vector<Begin> begins_;   // scratch, reused by every step
};

}  // namespace ts
