// Timed routines: coroutines owned by the component that started them.
#include "platform/engine/routine.h"

#include "platform/engine/log.h"

namespace ts {

// Runs coroutines in step with the frame. Start gives a routine an entry and resumes it at once; a
// co_await on a wait fills in that entry, and ResumeFrame or ResumeEndOfFrame resumes the entries
// that are due. A nested routine shares its parent's entry, where leaf names the coroutine to
// resume next and root owns the whole chain. Stopping a routine while it runs just clears alive,
// and its frame is destroyed once the resume has returned.
Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

// A finished child hands control straight to its parent and makes it the leaf, so the parent's
// next wait resumes the right coroutine. A root has no continuation: the noop handle returns to
// Resume, which sees root.done().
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
    // ResumeFrame skips entries suspended in the current frame, so a Wait(0) in frame 7 resumes in
    // frame 8 at the earliest.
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

// The child borrows the parent's entry before it runs, so that its own waits land there. Returning
// its handle starts it within the same resume.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(CoHandle parentHandle) noexcept {
    promise_type& cp = child.h_.promise();
    cp.entry = parent->entry;
    cp.continuation = parentHandle;
    if (cp.entry) cp.entry->leaf = child.h_;
    return child.h_;
}

Scheduler::~Scheduler() {
    for (size_t i = 0; i < entries_.SlotCount(); ++i)
        if (RoutineEntry* e = entries_.AtSlot(i); e && e->root) e->root.destroy();
}

RoutineId Scheduler::Start(Handle owner, Routine routine) {
    if (!routine) return {};
    const RoutineId id = entries_.Insert({});
    RoutineEntry& e = *entries_.Find(id);
    e.id = id;
    e.owner = owner;
    auto h = routine.Release();
    // The entry must be linked before the first resume, since a wait without an entry records
    // nothing.
    h.promise().entry = &e;
    e.root = e.leaf = h;
    e.alive = true;
    e.scheduler = this;
    Resume(e);
    return id;
}

void Scheduler::Resume(RoutineEntry& e) {
    e.running = true;
    e.kind = RoutineEntry::Kind::Ready;
    e.leaf.resume();
    e.running = false;
    // A Stop during the resume may have cleared alive; done() is true for a root that ran to its
    // end.
    if (!e.alive || e.root.done()) Finish(e);
}

void Scheduler::Finish(RoutineEntry& e) {
    if (e.root) e.root.destroy();   // destroys nested routines through their Routine objects
    e.root = e.leaf = {};
    e.alive = false;
    entries_.Erase(e.id);
}

void Scheduler::Stop(RoutineId id) {
    RoutineEntry* e = entries_.Find(id);
    if (!e || !e->alive) return;
    if (e->running) {
        e->alive = false;   // finished when its resume returns
        return;
    }
    Finish(*e);
}

void Scheduler::StopAllOf(Handle owner) {
    for (size_t i = 0; i < entries_.SlotCount(); ++i) {
        RoutineEntry* e = entries_.AtSlot(i);
        if (!e || !e->alive || !(e->owner == owner)) continue;
        if (e->running) e->alive = false;
        else Finish(*e);
    }
}

bool Scheduler::IsRunning(RoutineId id) const {
    const RoutineEntry* e = entries_.Find(id);
    return e && e->alive;
}

size_t Scheduler::RunningCount() const {
    size_t n = 0;
    for (size_t i = 0; i < entries_.SlotCount(); ++i)
        if (const RoutineEntry* e = entries_.AtSlot(i)) n += e->alive ? 1 : 0;
    return n;
}

void Scheduler::ResumeFrame(double now, uint64_t frame) {
    now_ = now;
    frame_ = frame;
    // Taken before the pass, so routines started in new slots during it are left for a later one.
    const size_t count = entries_.SlotCount();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry* e = entries_.AtSlot(i);
        if (!e || !e->alive || e->running || e->suspendFrame >= frame) continue;
        const bool due = (e->kind == RoutineEntry::Kind::Frame) ||
                         (e->kind == RoutineEntry::Kind::Seconds && now >= e->wakeTime);
        if (due) Resume(*e);
    }
}

void Scheduler::ResumeEndOfFrame(uint64_t frame) {
    frame_ = frame;
    const size_t count = entries_.SlotCount();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry* e = entries_.AtSlot(i);
        if (e && e->alive && !e->running && e->kind == RoutineEntry::Kind::EndOfFrame) Resume(*e);
    }
}

}  // namespace ts
