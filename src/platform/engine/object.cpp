// Objects, their transforms and their components.
#include "platform/engine/object.h"

#include "platform/engine/physics.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace ts {

// ---- Transform -----------------------------------------------------------------------------

Vec3 Transform::LocalPosition() const {
    // Once a RectTransform is attached it holds the position, and localPosition_ is no longer read
    // here.
    if (owner_.rect_) return owner_.rect_->LocalPosition();
    return localPosition_;
}

void Transform::SetLocalPosition(Vec3 p) {
    if (owner_.rect_) {
        owner_.rect_->SetLocalPosition(p);
        Moved();
        return;
    }
    localPosition_ = p;
    Changed();
}

void Transform::SetLocalRotation(const Quat& q) {
    // Repeated Rotate calls build up rounding error; normalizing keeps it from creeping into the
    // matrix as scale or skew.
    localRotation_ = glm::normalize(q);
    Changed();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Changed();
}

void Transform::Moved() {
    // Bounds are kept in the root's space: a root's own move changes none of them.
    if (owner_.parent_ && owner_.collidersBelow_) owner_.CollidersChanged();
}

void Transform::Changed() {
    Moved();
    MarkDirty();
}

void Transform::MarkDirty() {
    if (dirty_) return;   // a dirty transform's children are dirty already
    dirty_ = true;
    for (Object* child : owner_.children_) child->transform.MarkDirty();
}

Mat4 Transform::LocalMatrix() const {
    // T * R * S written out: three full matrix products would cost more than the whole rest.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    // Scaling the rotation's columns equals R * S: a scale of (2, 1, 1) doubles the first column
    // only.
    return Mat4(Vec4(r[0] * localScale_.x, 0), Vec4(r[1] * localScale_.y, 0), Vec4(r[2] * localScale_.z, 0),
                Vec4(localPosition_, 1));
}

const Mat4& Transform::LocalToWorld() const {
    if (!dirty_) return world_;
    const Mat4 local = LocalMatrix();
    // Asking the parent first cleans every ancestor, so a clean transform never sits below a dirty
    // one. MarkDirty's early return depends on that.
    world_ = owner_.parent_ ? owner_.parent_->transform.LocalToWorld() * local : local;
    dirty_ = false;
    return world_;
}

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }

void Transform::SetPosition(Vec3 world) {
    if (owner_.parent_) {
        // The parent's inverse takes the point into its space: under an unturned, unscaled parent
        // at (5, 0, 0), world (7, 0, 0) is stored as (2, 0, 0).
        SetLocalPosition(Vec3(glm::inverse(owner_.parent_->transform.LocalToWorld()) * Vec4(world, 1)));
    } else {
        SetLocalPosition(world);
    }
}

Quat Transform::Rotation() const {
    Quat q = localRotation_;
    // Each ancestor multiplies from the left, so the root's rotation is applied last.
    for (const Object* p = owner_.parent_; p; p = p->parent_) q = p->transform.localRotation_ * q;
    return q;
}

void Transform::SetRotation(const Quat& world) {
    const Quat parent = owner_.parent_ ? owner_.parent_->transform.Rotation() : Quat(1, 0, 0, 0);
    // Solves parent * local = world for local.
    SetLocalRotation(glm::inverse(parent) * world);
}

Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    // A plain product per axis that ignores rotations, so it is only approximate when a turned
    // child sits under an uneven scale.
    for (const Object* p = owner_.parent_; p; p = p->parent_) s *= p->transform.localScale_;
    return s;
}

void Transform::Rotate(Vec3 euler, bool worldSpace) {
    const Quat delta = EulerToQuat(euler);
    if (worldSpace) {
        // On the left the delta turns about the world's axes; on the right, below, about the
        // object's own.
        SetRotation(delta * Rotation());
    } else {
        SetLocalRotation(localRotation_ * delta);
    }
}

void Transform::LookAt(Vec3 target, Vec3 up) { SetRotation(LookRotation(target - Position(), up)); }
Vec3 Transform::Forward() const { return glm::normalize(Rotation() * Vec3(0, 0, 1)); }
Vec3 Transform::Up() const { return glm::normalize(Rotation() * Vec3(0, 1, 0)); }
Vec3 Transform::Right() const { return glm::normalize(Rotation() * Vec3(1, 0, 0)); }

// ---- Object --------------------------------------------------------------------------------

Object::Object(World& world, std::string n) : transform(*this), name(std::move(n)), world_(world) {}
Object::~Object() = default;

// Asked for every component every frame, so the answer is kept until an activation or a parent
// changes above it.
bool Object::WorkOutActive() const {
    // -1 means unknown, 0 inactive, 1 active. A hidden object settles on 0 without asking its
    // parent, so it can hold a known answer below an unknown one; that 0 stays right whatever
    // changes above.
    activeCache_ = (!destroyed_ && activeSelf_ && (!parent_ || parent_->ActiveInHierarchy())) ? 1 : 0;
    return activeCache_ == 1;
}

void Object::InvalidateActive() {
    if (activeCache_ < 0) return;   // an unknown answer has no known answers below it
    activeCache_ = -1;
    for (Object* c : children_) c->InvalidateActive();
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Read before the flag flips: under a hidden parent nothing was active, so hiding this object
    // must send no disable.
    const bool wasActive = ActiveInHierarchy();
    activeSelf_ = active;
    InvalidateActive();
    if (!active) {
        if (wasActive) SendDisable();
        return;
    }
    // An ancestor is still hidden; showing that one later reaches this object through its own
    // walk.
    if (!ActiveInHierarchy()) return;
    if (world_.buildDepth_ == 0) world_.AwakeTree(*this);   // awakes and enables
    else SendEnable();                                      // the new ones wait for the build's end
}

void Object::SendEnable() {
    if (!activeSelf_ || destroyed_) return;
    // Walked by index with the size read anew, since OnEnable may add components and so invalidate
    // iterators.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->awoken_) World::Enable(*c);
        if (destroyed_ || !activeSelf_) return;   // OnEnable may destroy or hide its own object
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->SendEnable();
}

void Object::SendDisable() {
    for (size_t i = 0; i < components_.size(); ++i) World::Disable(*components_[i]);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->SendDisable();
}

void Object::SetParent(Object* parent, bool keepWorldPosition) {
    // Going under itself or a descendant would close a loop, and the walks up parent_ would never
    // end.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
    const bool wasActive = ActiveInHierarchy();
    // The world pose has to be read while the old parent is still linked.
    const Vec3 worldPos = transform.Position();
    const Quat worldRot = transform.Rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        world_.RemoveRoot(*this);
    }
    const int colliders = static_cast<int>(collidersBelow_);
    // The subtree's count moves from one chain of ancestors to the other: with 3 colliders here,
    // each old ancestor loses 3 and each new one gains 3. This object's own count stays.
    if (parent_) parent_->CountColliders(-colliders);
    parent_ = parent;
    if (parent_) parent_->CountColliders(colliders);
    InvalidateActive();
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        world_.roots_.push_back(this);
    }
    transform.dirty_ = false;   // force the whole subtree dirty
    transform.Changed();
    // Moved skips roots, so without this call an object that has just become a root would leave
    // its colliders untold.
    if (colliders) CollidersChanged();   // a new root for every collider below
    // Local scale is not adjusted: under a new parent of scale 2 the object keeps its place and
    // rotation but doubles in size.
    if (keepWorldPosition && !rect_) {
        transform.SetPosition(worldPos);
        transform.SetRotation(worldRot);
    }
    // Compared only after the links and pose are final, so the hooks see the object in its new
    // place, and run only if its activity changed.
    const bool active = ActiveInHierarchy();   // moved under an inactive parent, or out from one
    if (wasActive && !active) SendDisable();
    else if (!wasActive && active) SendEnable();
}

void Object::CollidersChanged() {
    const uint32_t collider = ComponentTypeId<Collider>();
    for (auto& c : components_)
        if (c->typeId_ == collider) static_cast<Collider*>(c.get())->Changed();
    for (Object* child : children_)
        if (child->collidersBelow_) child->CollidersChanged();
}

void Object::CountColliders(int delta) {
    // The sum is done signed because delta is negative when a subtree leaves.
    for (Object* o = this; o; o = o->parent_) o->collidersBelow_ = static_cast<size_t>(static_cast<long>(o->collidersBelow_) + delta);
}

Object* Object::FindChild(std::string_view path) const {
    const Object* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        // For "a/b" this is "a", then "b"; without a slash, substr takes all that is left.
        const std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        // The first child of that name is followed with no turning back, even if a later namesake
        // holds the rest of the path.
        for (Object* c : at->children_)
            if (c->name == part) { next = c; break; }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    // An empty path never leaves this object and counts as not found.
    return at == this ? nullptr : const_cast<Object*>(at);
}

Object* Object::FindDescendant(std::string_view n) const {
    for (Object* c : children_) {
        if (c->name == n) return c;
        // Depth first: a match deep inside the first child wins over a second child that has the
        // name itself.
        if (Object* d = c->FindDescendant(n)) return d;
    }
    return nullptr;
}

bool Object::IsChildOf(const Object& ancestor) const {
    // Starts at the parent, so an object is not its own child.
    for (const Object* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

Component& Object::Attach(std::unique_ptr<Component> c, uint32_t typeId) {
    // The reference outlives the move below, since only the pointer changes hands and the
    // component stays where it is.
    Component& ref = *c;
    ref.object_ = this;
    // Set before the world is told, so that whatever runs from there already gets positions
    // through the rect.
    if (auto* r = dynamic_cast<RectTransform*>(&ref)) rect_ = r;
    components_.push_back(std::move(c));
    world_.Attached(ref, typeId);
    return ref;
}

}  // namespace ts
