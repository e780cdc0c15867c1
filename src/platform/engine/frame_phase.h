#pragma once
// A named phase of the frame that services outside the world hook into (the network: what came
// in before a frame is taken in before that frame's updates, what they queued goes out before
// the frame is drawn). Hooks run in their order value, ties in the order they were added; a
// hook may remove itself or another while the phase runs.
#include <cstdint>
#include <functional>
#include <vector>

namespace ts {

class FramePhase {
public:
    using Id = uint32_t;   // 0 names no hook

    Id Add(int order, std::function<void()> hook);
    void Remove(Id id);
    void Run();
    size_t Size() const;

private:
    struct Entry {
        Id id = 0;
        int order = 0;
        std::function<void()> hook;
    };
    void Insert(Entry entry);
    std::vector<Entry> hooks_;
    std::vector<Entry> added_;   // added while the phase ran: they join after that run
    bool running_ = false;
    Id next_ = 1;
};

// A hook that leaves its phase when it goes (a component keeps one per phase it uses).
class FramePhaseHook {
public:
    FramePhaseHook() = default;
    FramePhaseHook(FramePhase& phase, int order, std::function<void()> hook) : phase_(&phase), id_(phase.Add(order, std::move(hook))) {}
    FramePhaseHook(FramePhaseHook&& other) noexcept : phase_(other.phase_), id_(other.id_) { other.phase_ = nullptr; }
    FramePhaseHook& operator=(FramePhaseHook&& other) noexcept {
        if (this != &other) {
            Reset();
            phase_ = other.phase_;
            id_ = other.id_;
            other.phase_ = nullptr;
        }
        return *this;
    }
    FramePhaseHook(const FramePhaseHook&) = delete;
    FramePhaseHook& operator=(const FramePhaseHook&) = delete;
    ~FramePhaseHook() { Reset(); }
    void Reset() {
        if (phase_) phase_->Remove(id_);
        phase_ = nullptr;
    }

private:
    FramePhase* phase_ = nullptr;
    FramePhase::Id id_ = 0;
};

}  // namespace ts
