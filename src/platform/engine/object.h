#pragma once
// Objects, their transform and components. The World owns every object; game code holds Ref<T>.
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class World;
class Object;

// Exact-type index of a component class, for the per-type lists the engine walks each frame.
uint32_t NextComponentTypeId();
template <class T>
uint32_t ComponentTypeId() {
    static const uint32_t id = NextComponentTypeId();
    return id;
}
class RectTransform;
class Collider;
class Routine;

// Position, rotation and scale relative to the parent, with a cached world matrix.
class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}

    Vec3 LocalPosition() const;                    // on a UI object: the pivot relative to the parent's pivot
    void SetLocalPosition(Vec3 p);
    const Quat& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(EulerToQuat(e)); }
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;                         // world space
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(const Quat& world);
    Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    void SetEulerAngles(Vec3 e) { SetRotation(EulerToQuat(e)); }
    Vec3 LossyScale() const;                       // product of the scales up the hierarchy

    void Rotate(Vec3 eulerDegrees, bool worldSpace = false);  // world: about world axes
    void LookAt(Vec3 worldTarget, Vec3 up = {0, 1, 0});        // forward (+z) toward the target
    Vec3 Forward() const;
    Vec3 Up() const;
    Vec3 Right() const;

    const Mat4& LocalToWorld() const;              // cached until this or a parent moves
    Mat4 LocalMatrix() const;                      // relative to the parent
    Vec3 TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
    Vec3 InverseTransformPoint(Vec3 world) const { return Vec3(glm::inverse(LocalToWorld()) * Vec4(world, 1)); }

private:
    friend class Object;
    friend class RectTransform;
    void MarkDirty();
    void Changed();   // Moved, and the world matrices below are dirty
    void Moved();     // tells the contact pass about the colliders whose place under their root changed

    // What a move reads and writes first (the dirty flag right after the owner's children, which
    // marking dirty walks), the cached world matrix after it.
    Object& owner_;
    mutable bool dirty_ = true;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_{1.f};
};

// Base of every behaviour and every piece of engine data attached to an object.
class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    Transform& transform() const;
    Handle SlotHandle() const { return handle_; }
    bool IsAlive() const { return !destroyed_; }
    bool enabled = true;

    // Lifecycle, called by the World. Awake when created active; Start before the first Update.
    // OnEnable right after Awake and whenever the object becomes active in the hierarchy again;
    // OnDisable when it stops being active, and before OnDestroy of an enabled one.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}        // every 0.02 s physics step, before contacts
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnContactBegin(Collider& /*mine*/, Collider& /*other*/) {}

    // Timed routines owned by this component: they end when it is destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

protected:
    Component() = default;
    bool receivesUpdate_ = true;   // engine data components turn this off to stay out of the update loop
    bool receivesFixedUpdate_ = true;   // false when its type keeps the empty FixedUpdate (Add sets it)

private:
    friend class World;
    friend class Object;
    friend class Physics;   // reports contacts in the order of typeSlot_
    Object* object_ = nullptr;
    Handle handle_;
    bool awoken_ = false;
    bool live_ = false;            // OnEnable sent, OnDisable not yet
    bool started_ = false;
    bool destroyed_ = false;
    uint32_t typeId_ = 0;
    size_t typeSlot_ = 0;
};

class Object {
    // What every update and every move reads first, ahead of the transform's local values, so
    // that a pass over thousands of objects touches few cache lines of each.
    Object* parent_ = nullptr;
    RectTransform* rect_ = nullptr;
    size_t collidersBelow_ = 0;         // colliders on this object and below: a move of a tree without any tells nobody
    mutable int8_t activeCache_ = -1;   // ActiveInHierarchy: -1 unknown; valid only while every ancestor's is
    bool activeSelf_ = true;
    bool destroyed_ = false;
    std::vector<Object*> children_;

public:
    Object(World& world, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    World& world() const { return world_; }
    Handle SlotHandle() const { return handle_; }
    bool IsAlive() const { return !destroyed_; }

    Transform transform;
    std::string name;
    int layer = 0;
    RectTransform* rect() const { return rect_; }   // set when the object has a RectTransform

    // Hierarchy.
    Object* Parent() const { return parent_; }
    const std::vector<Object*>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    Object* Child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    void SetParent(Object* parent, bool keepWorldPosition = false);
    Object* FindChild(std::string_view nameOrPath) const;    // direct child by name, or "A/B/C"
    Object* FindDescendant(std::string_view name) const;     // depth first, self excluded
    bool IsChildOf(const Object& ancestor) const;

    // Activation.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeCache_ >= 0 ? activeCache_ == 1 : WorkOutActive(); }
    void SetActive(bool active);

    // Components.
    template <class T, class... A> T& Add(A&&... args);
    template <class T> T* Get() const;
    template <class T> T* GetInChildren(bool includeInactive = false) const;   // self first, then depth first
    template <class T> T* GetInParent() const;                                 // self first, then upward
    template <class T> void GetAll(std::vector<T*>& out, bool inChildren = false, bool includeInactive = true) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    friend class RectTransform;
    Component& Attach(std::unique_ptr<Component> c, uint32_t typeId);
    void InvalidateActive();
    void SendEnable();                  // OnEnable to every awoken component of this active tree
    void SendDisable();                 // OnDisable to every live component of this tree
    bool WorkOutActive() const;
    void CollidersChanged();            // files every collider of this tree for the next contact pass
    void CountColliders(int delta);     // this object and its ancestors hold `delta` more colliders below

    World& world_;
    Handle handle_;
    std::vector<std::unique_ptr<Component>> components_;
    bool keepOnLoad_ = false;
    size_t storeIndex_ = 0;
};

template <class T, class... A>
T& Object::Add(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "Add<T>: T must derive from Component");
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    // A type that does not override FixedUpdate stays out of the fixed step's pass.
    ref.receivesFixedUpdate_ = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    Attach(std::move(c), ComponentTypeId<T>());
    return ref;
}

template <class T>
T* Object::Get() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* Object::GetInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = Get<T>()) return t;
    for (Object* child : children_) {
        if (!includeInactive && !child->activeSelf_) continue;
        if (auto* t = child->GetInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
T* Object::GetInParent() const {
    for (const Object* o = this; o; o = o->parent_)
        if (auto* t = o->Get<T>()) return t;
    return nullptr;
}

template <class T>
void Object::GetAll(std::vector<T*>& out, bool inChildren, bool includeInactive) const {
    if (!includeInactive && !activeSelf_) return;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    if (inChildren)
        for (Object* child : children_) child->GetAll(out, true, includeInactive);
}

inline Transform& Component::transform() const { return object_->transform; }

template <class T>
Ref<T>::Ref(T* p) : handle_(p ? p->SlotHandle() : Handle{}) {}

}  // namespace ts
