#pragma once
// The one-instance rule of managers and scene controllers: the first copy publishes itself in its
// class's static Instance; a second copy destroys its whole object at once.
#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace ts {

enum class InstanceLifetime {
    Scene,   // lives as long as its scene
    Run,     // kept across scene loads for the whole run
};

// Call from Awake. True when `self` became (or already was) the instance.
template <class T>
bool ClaimInstance(Ref<T>& instance, T& self, InstanceLifetime lifetime) {
    if (instance && instance.get() != &self) {
        self.object().world().Destroy(&self.object());
        return false;
    }
    instance = Ref<T>(&self);
    if (lifetime == InstanceLifetime::Run) self.object().world().KeepOnLoad(self.object());
    return true;
}

// Call from Update: an empty slot (its holder was destroyed) is taken by the running copy.
template <class T>
void RetakeInstance(Ref<T>& instance, T& self) {
    if (!instance) instance = Ref<T>(&self);
}

}  // namespace ts
