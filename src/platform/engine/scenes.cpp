// Scenes by name and their loads, which take effect at the end of the frame.
#include "platform/engine/scenes.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace ts {

// Queues scene switches and carries them out at the end of the frame. Load, or an asynchronous
// load whose frames have run out, leaves a name in pending_; ApplyPending then clears the world of
// objects that are not kept and runs that scene's builder.
bool Scenes::Load(std::string_view name) {
    if (!Has(name)) {
        Log::Warn("no scene named '{}'", name);
        return false;
    }
    pending_ = std::string(name);
    return true;
}

std::shared_ptr<SceneLoad> Scenes::LoadAsync(std::string_view name) {
    if (!Has(name)) {
        Log::Warn("no scene named '{}'", name);
        return nullptr;
    }
    async_ = std::make_shared<SceneLoad>();
    async_->scene = std::string(name);
    async_->framesLeft = asyncLoadFrames;
    return async_;
}

void Scenes::AdvanceAsync() {
    if (!async_ || async_->isDone) return;
    if (async_->framesLeft > 0) {
        --async_->framesLeft;
        const float steps = static_cast<float>(asyncLoadFrames > 0 ? asyncLoadFrames : 1);
        // With 3 frames the calls give 0.3, 0.6 and 0.9, and a fourth asks for the switch.
        async_->progress = 0.9f * (1.f - static_cast<float>(async_->framesLeft) / steps);
        return;
    }
    async_->progress = 0.9f;
    // A name already queued by Load goes first; this load tries again on the next call.
    if (async_->allowSceneActivation && pending_.empty()) pending_ = async_->scene;
}

bool Scenes::ApplyPending(World& world) {
    if (pending_.empty()) return false;
    const std::string name = std::move(pending_);
    // Emptied before the builder runs, so a Load made inside it is kept for the next call.
    pending_.clear();
    world.DestroyAllExceptKept();
    world.FreeDestroyed();
    active_ = name;
    {
        World::BuildScope scope(world);
        builders_.at(name)(world);
    }
    if (async_ && async_->scene == name) {
        async_->progress = 1;
        async_->isDone = true;
        async_.reset();
    }
    return true;
}

}  // namespace ts
