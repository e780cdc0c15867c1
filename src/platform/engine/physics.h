#pragma once
// Colliders and contact-begin events. Every collider marked `detectsContacts` (the moving things,
// like the stick) is tested against all others once per fixed step, and a pair reports its begin
// once per overlap to both objects. Colliders are grouped by the root of their hierarchy, with
// bounds kept in the root's space until something between a collider and its root changes: the
// ball's cells turn with their container without a single bound being recomputed, and a moving
// body is brought into each root's space once to find the few colliders near it. Changes are
// told, not looked for: a transform below a root, a setting or a new parent files the colliders
// concerned in the world's list, so a step reads only those and the ones near a moving body.
#include "platform/engine/math.h"
#include "platform/engine/object.h"

#include <vector>

namespace ts {

namespace physics_detail {
struct WorldShape;   // a collider's shape worked out in world space
}

enum class ColliderShape { Box, Sphere, Capsule };

class Collider;
class Physics;

// A collider's setting that reads like the plain value; an assignment files the collider for
// the next contact pass to look at again (nothing polls the settings of colliders that stand still).
template <class T>
class ColliderField {
public:
    ColliderField(Collider& owner, T value) : owner_(owner), value_(value) {}
    ColliderField(const ColliderField&) = delete;
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    ColliderField& operator=(const T& value);
    ColliderField& operator=(const ColliderField& other) { return *this = other.value_; }
    template <class U> ColliderField& operator*=(const U& u) { return *this = T(value_ * u); }
    template <class U> ColliderField& operator+=(const U& u) { return *this = T(value_ + u); }
    template <class U> ColliderField& operator-=(const U& u) { return *this = T(value_ - u); }

private:
    Collider& owner_;
    T value_;
};

class Collider : public Component {
public:
    Collider() { receivesUpdate_ = false; }
    ~Collider() override;
    ColliderField<ColliderShape> shape{*this, ColliderShape::Box};
    ColliderField<Vec3> center{*this, Vec3(0, 0, 0)};
    ColliderField<Vec3> size{*this, Vec3(1, 1, 1)};        // box
    ColliderField<float> radius{*this, 0.5f};              // sphere, capsule
    ColliderField<float> height{*this, 2.f};               // capsule, end to end
    ColliderField<int> axis{*this, 1};                     // capsule: 0 x, 1 y, 2 z
    ColliderField<bool> detectsContacts{*this, false};     // tested against every other collider (a moving body)

    static Collider& AddBox(Object& o, Vec3 size, Vec3 center = {0, 0, 0});
    static Collider& AddSphere(Object& o, float radius, Vec3 center = {0, 0, 0});
    static Collider& AddCapsule(Object& o, float radius, float height, int axis = 1, Vec3 center = {0, 0, 0});

private:
    friend class Physics;
    friend class Object;
    friend class World;
    template <class T> friend class ColliderField;
    // Files this collider in its world's list of changed colliders (once until the pass reads it):
    // its settings, its place under its root, or its root changed.
    void Changed();
    bool queued_ = false;
    // Where the contact pass keeps it: an entry of its root's group, bounds in the root's space.
    Physics* physics_ = nullptr;
    uint32_t group_ = 0, slot_ = 0;
    bool mover_ = false;
};

template <class T>
ColliderField<T>& ColliderField<T>::operator=(const T& value) {
    value_ = value;
    owner_.Changed();
    return *this;
}

class Physics {
public:
    Physics() = default;
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;
    void IgnorePair(const Collider& a, const Collider& b, bool ignore = true);
    bool Overlaps(const Collider& a, const Collider& b) const;   // exact test in world space
    void Step(class World& world);                                 // one fixed step: finds new contacts, sends begins
    size_t TrackedContacts() const { return touching_.size(); }
    void Clear();

private:
    friend class Collider;
    struct Pair {
        Handle a, b;
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    static Pair Key(const Collider& a, const Collider& b);
    bool IsIgnored(const Pair& p) const;

    // Every collider under one root, in one array, bounds in the root's space; a hashed grid of
    // the entries' centres finds the few near a body.
    struct Entry {
        Vec3 lo, hi;
        Collider* collider;
        int32_t cell[3];
        int32_t prev, next;    // in the grid bucket's chain
    };
    struct Group {
        Handle root;                                 // empty: a free slot
        const Object* rootObject = nullptr;
        std::vector<Entry> entries;
        std::vector<int32_t> heads;                  // grid buckets; empty until built
        float cellSize = 1, cellInv = 1;
        Vec3 lo{0}, hi{0};                           // around every entry (only ever widened between rebuilds)
        Vec3 maxHalf{0};                             // no entry's half extent is larger
        float round = 0;                             // no entry's radius is larger
        size_t updates = 0;                          // entry changes since the grid was built
        bool frameReady = false, invertible = false; // the root's inverse, worked out once per step
        glm::mat3 toRoot{1.f};
        Vec3 rootOrigin{0};
        float stretch = 1;                           // the root's largest scale over its smallest
    };
    uint32_t GroupFor(const Object& root);
    void File(Collider& c);                     // works out its root-space bounds and keeps them under its root
    void Forget(Collider& c);                   // out of its group and the movers
    void Unfile(Collider& c);
    void Place(Group& g, uint32_t slot, Vec3 lo, Vec3 hi, float round);
    void Link(Group& g, uint32_t slot);
    void Unlink(Group& g, uint32_t slot);
    void Rebuild(Group& g);
    void ForgetAll();
    void PrepareFrame(Group& g);
    void Query(Group& g, const Collider& mover, const physics_detail::WorldShape& wm);
    void Consider(const Collider& mover, const physics_detail::WorldShape& wm, const Collider& other);

    const World* world_ = nullptr;                   // whose colliders are filed; none: file them all on the next step
    std::vector<Pair> touching_, touchingNext_;
    std::vector<Pair> ignored_;
    std::vector<Collider*> movers_;
    std::vector<const Collider*> hits_;
    std::vector<Group> groups_;
    std::vector<uint32_t> freeGroups_;
    std::vector<Handle> changes_;                    // scratch: the world's changed colliders of this step
    struct Begin { Handle a, b; };
    std::vector<Begin> begins_;   // scratch, reused by every step
};

}  // namespace ts
