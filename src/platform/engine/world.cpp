// The world that owns every object and runs their lifecycle.
#include "platform/engine/world.h"

#include "platform/engine/physics.h"
#include "platform/engine/ui.h"

#include <algorithm>
#include <atomic>

namespace ts {

uint32_t NextComponentTypeId() {
    // Ids start at 1 and index byType_, so they are meant to stay small and dense.
    static std::atomic<uint32_t> next{1};
    return next++;
}

World::World() {
    behaviours_.reserve(1024);
    fixedBehaviours_.reserve(256);
    pendingStart_.reserve(256);
    startScratch_.reserve(256);
}

World::~World() {
    // Tear down without callbacks into game code: the game is gone when the world is.
    for (auto& o : objects_) {
        // Everything is marked first, so a Destroy call made for one of these while the objects
        // are freed returns at once. OnDisable and OnDestroy are not called on this path.
        o->destroyed_ = true;
        for (auto& c : o->components_) c->destroyed_ = true;
    }
    objects_.clear();
}

Object& World::Create(std::string name, Object* parent) {
    auto owned = std::make_unique<Object>(*this, std::move(name));
    Object& o = *owned;
    // Each object knows its index in objects_, which lets Free remove it without a search.
    o.storeIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    Register(o);
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    } else {
        roots_.push_back(&o);
    }
    return o;
}

void World::Register(Object& o) { o.handle_ = slots_.Add(&o); }

// An empty prefab gives null. The build scope stays open until the return, so the object gets its
// parent inside it.
Object* World::Instantiate(const Prefab& prefab, Object* parent) {
    if (!prefab) return nullptr;
    BuildScope scope(*this);
    Object& o = prefab.build(*this);
    if (parent) o.SetParent(parent, false);
    return &o;
}

void World::Attached(Component& c, uint32_t typeId) {
    c.handle_ = slots_.Add(&c);
    c.typeId_ = typeId;
    if (typeId >= byType_.size()) byType_.resize(typeId + 1);
    // The component's index in its type's list, kept up to date by FreeComponent when it fills a
    // gap.
    c.typeSlot_ = byType_[typeId].size();
    byType_[typeId].push_back(&c);
    if (typeId == ComponentTypeId<Collider>()) {
        c.object_->CountColliders(1);
        static_cast<Collider&>(c).Changed();
    }
    // Only components that receive updates are queued for Start; others never get one from
    // RunStarts.
    if (c.receivesUpdate_) {
        behaviours_.push_back(&c);
        if (c.receivesFixedUpdate_) fixedBehaviours_.push_back(&c);
        pendingStart_.push_back(&c);
    }
    // Awake runs at once only outside a build and on an active object. Otherwise the component
    // waits for AwakePending, so a half-built tree gets no callbacks.
    if (buildDepth_ == 0 && c.object_->ActiveInHierarchy()) {
        AwakeAndEnable(c);
    } else {
        pendingAwake_.push_back(&c);
    }
}

void World::AwakePending() {
    // Awake may create more objects or destroy this one; walk by index and re-check.
    for (size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i];
        // Components of inactive objects are skipped and still leave the list below; AwakeTree
        // wakes those that have not had their Awake.
        if (c->destroyed_ || c->awoken_ || !c->object_->ActiveInHierarchy()) continue;
        AwakeAndEnable(*c);
    }
    pendingAwake_.clear();
}

void World::AwakeAndEnable(Component& c) {
    // Set before the call, so that a nested walk started from Awake does not wake the component a
    // second time.
    c.awoken_ = true;
    c.Awake();
    // Awake may have destroyed the component or switched its object off, so both are checked again
    // before enabling.
    if (!c.destroyed_ && c.object_->ActiveInHierarchy()) Enable(c);
}

void World::Enable(Component& c) {
    // `live_` pairs the callbacks: OnEnable runs only when it was off and OnDisable only when it
    // was on, so repeated calls do nothing.
    if (c.live_ || c.destroyed_ || !c.enabled) return;
    c.live_ = true;
    c.OnEnable();
}

void World::Disable(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    c.OnDisable();
}

void World::AwakeTree(Object& o) {
    if (!o.activeSelf_ || o.destroyed_) return;
    // Callbacks may add components and make the vector grow, so the walk goes by index and reads
    // the size each time.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->destroyed_) continue;
        if (!c->awoken_) AwakeAndEnable(*c);
        else Enable(*c);
        if (o.destroyed_ || !o.activeSelf_) return;
    }
    for (size_t i = 0; i < o.children_.size(); ++i) AwakeTree(*o.children_[i]);
}

void World::KeepOnLoad(Object& o) {
    // DestroyAllExceptKept looks at the flag on roots only, so a kept object has to become a root.
    if (o.parent_) o.SetParent(nullptr, true);
    o.keepOnLoad_ = true;
}

Object* World::Find(std::string_view name) const {
    // Roots are checked by name first, so an active root wins over a descendant of the same name
    // under an earlier root.
    for (Object* r : roots_) {
        if (!r->ActiveInHierarchy()) continue;
        if (r->name == name) return r;
    }
    for (Object* r : roots_) {
        if (!r->ActiveInHierarchy()) continue;
        if (Object* d = r->FindDescendant(name); d && d->ActiveInHierarchy()) return d;
    }
    return nullptr;
}

void World::Destroy(Object* o, float delaySeconds) {
    if (!o || o->destroyed_) return;
    if (delaySeconds > 0) {
        // A handle is stored instead of a pointer because the object may be freed before it is
        // due. The delay counts from the time given to the last FlushDestroys.
        delayed_.push_back({o->handle_, now_ + delaySeconds});
        return;
    }
    // The whole subtree is marked now but stays allocated until FreeDestroyed, so loops that hold
    // pointers can still test `destroyed_`. Only the top object is queued; Free reaches its
    // children.
    MarkDestroyed(*o);
    if (o->parent_) {
        // The parent's collider count drops by the whole subtree at once, and this must happen
        // while the parent link still exists.
        o->parent_->CountColliders(-static_cast<int>(o->collidersBelow_));
        auto& siblings = o->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), o), siblings.end());
        o->parent_ = nullptr;
    } else {
        RemoveRoot(*o);
    }
    destroyQueue_.push_back(o);
}

void World::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    MarkDestroyed(*c);
    componentDestroyQueue_.push_back(c);
}

void World::MarkDestroyed(Object& o) {
    o.destroyed_ = true;
    o.activeCache_ = 0;
    slots_.Kill(o.handle_);
    for (auto& c : o.components_) MarkDestroyed(*c);
    for (Object* child : o.children_) MarkDestroyed(*child);
}

void World::MarkDestroyed(Component& c) {
    // A component may be reached alone and again through its object; this check makes
    // onComponentKilled run once for it.
    if (c.destroyed_) return;
    c.destroyed_ = true;
    slots_.Kill(c.handle_);
    behavioursHaveGaps_ = true;   // pendingAwake_ holds data components too
    if (onComponentKilled) onComponentKilled(c);
}

void World::RemoveRoot(Object& o) { roots_.erase(std::remove(roots_.begin(), roots_.end(), &o), roots_.end()); }

void World::RunStarts() {
    startScratch_.clear();
    // Swapping leaves pendingStart_ empty, so components added by a Start, and those put back
    // below, wait for the next call instead of extending this loop.
    std::swap(startScratch_, pendingStart_);
    for (Component* c : startScratch_) {
        if (c->destroyed_) continue;
        if (!c->awoken_ || !c->enabled || !c->object_->ActiveInHierarchy()) {
            pendingStart_.push_back(c);   // starts on the first frame it is active
            continue;
        }
        c->started_ = true;
        c->Start();
    }
}

void World::RunUpdates() {
    const size_t count = behaviours_.size();   // components created now update from the next frame
    for (size_t i = 0; i < count; ++i) {
        // Read by index because an Update may add behaviours and move the vector's storage.
        // Destroyed ones stay in the list, still allocated, until DropDestroyedFromLists.
        Component* c = behaviours_[i];
        if (c->destroyed_ || !c->started_ || !c->enabled) continue;
        if (!c->object_->ActiveInHierarchy()) continue;
        c->Update();
    }
}

void World::RunFixedUpdates() {   // only types with a FixedUpdate: at scale, the others are most
    const size_t count = fixedBehaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = fixedBehaviours_[i];
        if (c->destroyed_ || !c->started_ || !c->enabled || !c->object_->ActiveInHierarchy()) continue;
        c->FixedUpdate();
    }
}

void World::FlushDestroys(double now) {
    now_ = now;
    if (!delayed_.empty()) {
        for (size_t i = 0; i < delayed_.size();) {
            if (delayed_[i].due <= now) {
                Object* o = static_cast<Object*>(slots_.Get(delayed_[i].object));
                // The last entry fills the gap, so `i` stays put to examine it next; the order of
                // delayed entries is not kept.
                delayed_[i] = delayed_.back();
                delayed_.pop_back();
                // Destroy ignores null and objects already destroyed, so an earlier removal needs
                // no check here.
                Destroy(o);
            } else {
                ++i;
            }
        }
    }
    FreeDestroyed();
}

void World::FreeDestroyed() {
    // OnDestroy may destroy more; keep going until nothing is queued.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        DropDestroyedFromLists();   // while the marked components are still allocated
        // Swap into scratch lists that keep their capacity: no allocation on a steady frame.
        std::vector<Component*>& comps = componentScratch_;
        comps.clear();
        // Whatever OnDestroy queues lands in the emptied queue and is handled in the next round of
        // the outer loop. Components go before objects: their objects must still exist, and once
        // removed they are not given a second OnDestroy by Free.
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) {
            Disable(*c);
            c->OnDestroy();
            Object& o = *c->object_;
            // The object keeps a direct pointer to its rect, which would dangle after the erase
            // below.
            if (static_cast<Component*>(o.rect_) == c) o.rect_ = nullptr;
            // Must come before the erase, which frees the component while this call still reads
            // its type, slot and handle.
            FreeComponent(*c);
            auto& list = o.components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
        }
        std::vector<Object*>& objs = objectScratch_;
        objs.clear();
        objs.swap(destroyQueue_);
        for (Object* o : objs) Free(*o);
        objs.clear();
        comps.clear();
    }
}

void World::DropDestroyedFromLists() {
    if (!behavioursHaveGaps_) return;
    auto dead = [](Component* c) { return c->destroyed_; };
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), dead), behaviours_.end());
    fixedBehaviours_.erase(std::remove_if(fixedBehaviours_.begin(), fixedBehaviours_.end(), dead), fixedBehaviours_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead), pendingStart_.end());
    pendingAwake_.erase(std::remove_if(pendingAwake_.begin(), pendingAwake_.end(), dead), pendingAwake_.end());
    behavioursHaveGaps_ = false;
}

void World::FreeComponent(Component& c) {
    if (c.typeId_ == ComponentTypeId<Collider>()) c.object_->CountColliders(-1);
    auto& list = byType_[c.typeId_];
    // The last entry moves into the freed slot and learns its new index: removing slot 1 of 4
    // moves entry 3 to 1. If the component is itself the last, it is written over itself and
    // popped.
    Component* last = list.back();
    list[c.typeSlot_] = last;
    last->typeSlot_ = c.typeSlot_;
    list.pop_back();
    slots_.Release(c.handle_);
}

void World::Free(Object& o) {
    for (auto& c : o.components_) {
        // Callbacks run for the parent before its children, while the whole subtree is still
        // allocated and the component lists are intact.
        Disable(*c);
        c->OnDestroy();
    }
    for (Object* child : o.children_) Free(*child);
    for (auto& c : o.components_) FreeComponent(*c);
    slots_.Release(o.handle_);
    // Read only after the children are freed, since each removal may move this object to another
    // index.
    const size_t i = o.storeIndex_;
    // Ownership is taken out first, so the object outlives its slot in objects_. The size check
    // below avoids moving the last entry onto itself.
    std::unique_ptr<Object> owned = std::move(objects_[i]);
    if (i + 1 != objects_.size()) {
        objects_[i] = std::move(objects_.back());
        objects_[i]->storeIndex_ = i;
    }
    objects_.pop_back();
    // `owned` frees the object and its components here; children were freed above.
    owned->children_.clear();
}

void World::DestroyAllExceptKept() {
    // A copy, because Destroy removes entries from roots_ during the loop.
    const std::vector<Object*> roots = roots_;
    for (Object* r : roots)
        if (!r->keepOnLoad_) Destroy(r);
}

void World::SendQuit() {
    // Quit handlers may create or destroy objects: walk by index and re-check.
    for (size_t i = 0; i < objects_.size(); ++i) {
        // objects_ holds owning pointers, so this reference stays valid when a handler creates
        // objects and the vector grows.
        Object& o = *objects_[i];
        for (size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            if (!c.destroyed_ && c.awoken_) c.OnApplicationQuit();
        }
    }
}

}  // namespace ts
