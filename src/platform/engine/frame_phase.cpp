#include "platform/engine/frame_phase.h"

#include <algorithm>

namespace ts {

FramePhase::Id FramePhase::Add(int order, std::function<void()> hook) {
    const Id id = next_++;
    if (running_) {   // joins after this run: the walk below must not shift under it
        added_.push_back(Entry{id, order, std::move(hook)});
        return id;
    }
    Insert(Entry{id, order, std::move(hook)});
    return id;
}

void FramePhase::Insert(Entry entry) {
    const int order = entry.order;
    // Kept sorted at insertion: running the phase never sorts, so a frame allocates nothing.
    const auto at = std::upper_bound(hooks_.begin(), hooks_.end(), order, [](int o, const Entry& e) { return o < e.order; });
    hooks_.insert(at, std::move(entry));
}

void FramePhase::Remove(Id id) {
    for (auto* list : {&hooks_, &added_})
        for (Entry& e : *list)
            if (e.id == id) {
                e.id = 0;   // swept after the run, so a hook may remove one while the phase runs
                e.hook = nullptr;
            }
}

void FramePhase::Run() {
    running_ = true;
    for (size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].id != 0 && hooks_[i].hook) hooks_[i].hook();
    running_ = false;
    std::erase_if(hooks_, [](const Entry& e) { return e.id == 0; });
    for (Entry& e : added_)
        if (e.id != 0) Insert(std::move(e));
    added_.clear();
}

size_t FramePhase::Size() const {
    const auto live = [](const Entry& e) { return e.id != 0; };
    return static_cast<size_t>(std::count_if(hooks_.begin(), hooks_.end(), live) + std::count_if(added_.begin(), added_.end(), live));
}

}  // namespace ts
