// Keeping the background stars alive across scene loads.
#include "gameplay/bg_star_manager.h"

#include "platform/engine/instance_rule.h"
#include "services/global_helper.h"

namespace ts {

// Keeps one object per name across scene loads: Keep enters it in the shared list, and a later
// arrival in Awake that finds its name there destroys itself.
bool BgStarManager::IsShared(const std::string& name) {
    for (const Ref<Object>& o : GlobalHelper::sharedObjects)
        if (o && o->name == name) return true;
    return false;
}

void BgStarManager::Keep() {
    object().world().KeepOnLoad(object());
    GlobalHelper::sharedObjects.emplace_back(&object());
}

void BgStarManager::Awake() {
    // The object that fills an empty slot is kept without checking its name.
    if (!Instance) {
        Instance = Ref<BgStarManager>(this);
        Keep();
        return;
    }
    if (IsShared(object().name)) {
        object().world().Destroy(&object());
        return;
    }
    Keep();
}

void BgStarManager::Update() { RetakeInstance(Instance, *this); }

}  // namespace ts
