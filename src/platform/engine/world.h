#pragma once
// The World owns every object and runs their lifecycle. Destruction is deferred to the end of the
// frame, but references to a destroyed object read as empty at once.
#include "platform/engine/handle.h"
#include "platform/engine/object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

// A template: builds a fresh object tree when instantiated (the content's prefabs are code).
struct Prefab {
    std::function<Object&(World&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Object& Create(std::string name, Object* parent = nullptr);              // active, identity transform
    Object* Instantiate(const Prefab& prefab, Object* parent = nullptr);     // local placement kept; nullptr for an empty prefab
    void Destroy(Object* object, float delaySeconds = 0);                    // refs empty now (or after the delay), freed at frame end
    void Destroy(Component* component);
    void KeepOnLoad(Object& object);                                         // survives scene loads (made a root)
    bool IsKeptOnLoad(const Object& object) const { return object.keepOnLoad_; }

    // While a BuildScope is open, Awake waits until the whole tree exists (as for a template).
    class BuildScope {
    public:
        explicit BuildScope(World& w) : world_(w) { ++world_.buildDepth_; }
        ~BuildScope() { if (--world_.buildDepth_ == 0) world_.AwakePending(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    private:
        World& world_;
    };

    const std::vector<Object*>& Roots() const { return roots_; }
    Object* Find(std::string_view name) const;               // first active object of that name, roots first
    size_t ObjectCount() const { return objects_.size(); }

    // Every live component of exactly type T (not subclasses), in a stable order.
    template <class T, class F> void Each(F&& fn) const {
        const uint32_t id = ComponentTypeId<T>();
        if (id >= byType_.size()) return;
        for (Component* c : byType_[id])
            if (!c->destroyed_) fn(*static_cast<T*>(c));
    }
    template <class T> T* First() const {
        T* found = nullptr;
        Each<T>([&](T& t) { if (!found && t.object().ActiveInHierarchy()) found = &t; });
        return found;
    }

    // Frame phases; Engine::Step calls them in order.
    void RunStarts();
    void RunUpdates();
    void RunFixedUpdates();                   // once per physics step
    void FlushDestroys(double now);          // delayed destroys that are due, then every deferred free
    void FreeDestroyed();                     // every deferred free, now
    void SetClock(double now) { now_ = now; }
    void DestroyAllExceptKept();              // for a scene load
    void SendQuit();                          // OnApplicationQuit to every live component

    ObjectSlots& Slots() { return slots_; }
    const ObjectSlots& Slots() const { return slots_; }
    void QueueColliderChange(Handle collider) { colliderChanges_.push_back(collider); }   // the next contact pass looks at it again
    std::vector<Handle>& ColliderChanges() { return colliderChanges_; }                  // taken and emptied by the contact pass
    std::function<void(Component&)> onComponentKilled;   // the engine stops the component's routines here

private:
    friend class Object;
    friend class Component;
    void Register(Object& object);
    void Attached(Component& c, uint32_t typeId);
    void AwakePending();
    void AwakeTree(Object& object);
    void AwakeAndEnable(Component& c);
    static void Enable(Component& c);       // OnEnable unless already sent (or the component is off)
    static void Disable(Component& c);      // OnDisable when OnEnable was sent
    void MarkDestroyed(Object& object);
    void MarkDestroyed(Component& c);
    void Free(Object& object);
    void FreeComponent(Component& c);
    void RemoveRoot(Object& object);
    void DropDestroyedFromLists();

    ObjectSlots slots_;
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Object*> roots_;
    std::vector<Component*> behaviours_;        // receive Start and Update, in creation order
    std::vector<Component*> fixedBehaviours_;   // those of them whose type has a FixedUpdate
    std::vector<Component*> pendingStart_, startScratch_;
    std::vector<Component*> pendingAwake_;
    std::vector<std::vector<Component*>> byType_;
    std::vector<Object*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_, componentScratch_;
    std::vector<Object*> objectScratch_;
    struct Delayed { Handle object; double due; };
    std::vector<Delayed> delayed_;
    int buildDepth_ = 0;
    std::vector<Handle> colliderChanges_;
    bool behavioursHaveGaps_ = false;
    double now_ = 0;
    friend class Engine;
};

}  // namespace ts
