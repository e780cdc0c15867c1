#include "platform/engine/routine.h"

#include "platform/engine/log.h"

namespace ts {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(CoHandle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.entry) p.entry->leaf = p.continuation;
        return p.continuation;   // back into the awaiting routine, in the same resume
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // No exception may cross the frame loop: a throwing routine ends here.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("routine ended by an exception: {}", e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

void Routine::promise_type::TimedAwaiter::await_suspend(std::coroutine_handle<>) const noexcept {
    RoutineEntry* e = p->entry;
    if (!e) return;
    e->suspendFrame = e->scheduler->Frame();
    switch (kind) {
        case 1:
            e->kind = RoutineEntry::Kind::Seconds;
            e->wakeTime = e->scheduler->Now() + seconds;
            break;
        case 2: e->kind = RoutineEntry::Kind::Frame; break;
        default: e->kind = RoutineEntry::Kind::EndOfFrame; break;
    }
}

Routine::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    return ChildAwaiter{std::move(child), this};
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(CoHandle parentHandle) noexcept {
    promise_type& cp = child.h_.promise();
    cp.entry = parent->entry;
    cp.continuation = parentHandle;
    if (cp.entry) cp.entry->leaf = child.h_;
    return child.h_;
}

Scheduler::~Scheduler() {
    for (auto& e : entries_)
        if (e.root) e.root.destroy();
}

RoutineId Scheduler::Start(Handle owner, Routine routine) {
    if (!routine) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    RoutineEntry& e = entries_[index];
    e.index = index;
    e.owner = owner;
    auto h = routine.Release();
    h.promise().entry = &e;
    e.root = e.leaf = h;
    e.alive = true;
    e.scheduler = this;
    const RoutineId id{index + 1, e.generation};
    Resume(e);
    return id;
}

void Scheduler::Resume(RoutineEntry& e) {
    e.running = true;
    e.kind = RoutineEntry::Kind::Ready;
    e.leaf.resume();
    e.running = false;
    if (!e.alive || e.root.done()) Finish(e);
}

void Scheduler::Finish(RoutineEntry& e) {
    if (e.root) e.root.destroy();   // destroys nested routines through their Routine objects
    e.root = e.leaf = {};
    e.alive = false;
    e.generation++;
    free_.push_back(e.index);
}

void Scheduler::Stop(RoutineId id) {
    if (!id || id.index - 1 >= entries_.size()) return;
    RoutineEntry& e = entries_[id.index - 1];
    if (!e.alive || e.generation != id.generation) return;
    if (e.running) {
        e.alive = false;   // finished when its resume returns
        return;
    }
    Finish(e);
}

void Scheduler::StopAllOf(Handle owner) {
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry& e = entries_[i];
        if (!e.alive || !(e.owner == owner)) continue;
        if (e.running) e.alive = false;
        else Finish(e);
    }
}

bool Scheduler::IsRunning(RoutineId id) const {
    if (!id || id.index - 1 >= entries_.size()) return false;
    const RoutineEntry& e = entries_[id.index - 1];
    return e.alive && e.generation == id.generation;
}

size_t Scheduler::RunningCount() const {
    size_t n = 0;
    for (auto& e : entries_) n += e.alive ? 1 : 0;
    return n;
}

void Scheduler::ResumeFrame(double now, uint64_t frame) {
    now_ = now;
    frame_ = frame;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = entries_[i];
        if (!e.alive || e.running || e.suspendFrame >= frame) continue;
        const bool due = (e.kind == RoutineEntry::Kind::Frame) ||
                         (e.kind == RoutineEntry::Kind::Seconds && now >= e.wakeTime);
        if (due) Resume(e);
    }
}

void Scheduler::ResumeEndOfFrame(uint64_t frame) {
    frame_ = frame;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = entries_[i];
        if (e.alive && !e.running && e.kind == RoutineEntry::Kind::EndOfFrame) Resume(e);
    }
}

}  // namespace ts
