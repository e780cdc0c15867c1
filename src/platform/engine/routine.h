#pragma once
// Timed routines: C++20 coroutines owned by the component that started them.
//
//   Routine Fader::FadeOut() {
//       co_await Wait(0.5f);      // game seconds
//       co_await NextFrame();     // the next frame's routine phase
//       co_await EndOfFrame();    // after this frame has been drawn
//       co_await OtherRoutine();  // runs a nested routine to its end
//   }
//
// A routine stops when stopped, when its component is destroyed, and never resumes after that.
// It runs at once until its first wait when started.
#include "platform/engine/handle.h"

#include <coroutine>
#include <cstdint>
#include <exception>

namespace ts {

// Resume once this many game seconds have passed (at the earliest next frame). The constructor
// lets Wait(s) compile where parenthesised aggregate initialisation does not (the web toolchain).
struct Wait {
    constexpr explicit Wait(float s) : seconds(s) {}
    float seconds;
};
struct NextFrame {};                   // resume in the next frame
struct EndOfFrame {};                  // resume after this frame is rendered

class Scheduler;
struct RoutineEntry;

class Routine {
public:
    struct promise_type;
    using CoHandle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(CoHandle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine() { if (h_) h_.destroy(); }

    CoHandle Release() { CoHandle h = h_; h_ = {}; return h; }
    explicit operator bool() const { return static_cast<bool>(h_); }

    struct ChildAwaiter;
    struct promise_type {
        RoutineEntry* entry = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(CoHandle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(CoHandle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct TimedAwaiter {
            promise_type* p;
            int kind;
            float seconds;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept;
            void await_resume() const noexcept {}
        };
        TimedAwaiter await_transform(Wait w) { return {this, 1, w.seconds}; }
        TimedAwaiter await_transform(NextFrame) { return {this, 2, 0}; }
        TimedAwaiter await_transform(EndOfFrame) { return {this, 3, 0}; }
        ChildAwaiter await_transform(Routine&& child);
    };

private:
    friend struct ChildAwaiter;
    CoHandle h_;
};

struct Routine::ChildAwaiter {
    Routine child;
    promise_type* parent;
    bool await_ready() const noexcept { return !child.h_ || child.h_.done(); }
    std::coroutine_handle<> await_suspend(CoHandle parentHandle) noexcept;
    void await_resume() const noexcept {}
};


struct RoutineEntry {
    enum class Kind { Ready, Seconds, Frame, EndOfFrame };
    RoutineId id;
    Handle owner;                      // the component; its death ends the routine
    std::coroutine_handle<> root;
    std::coroutine_handle<> leaf;      // innermost nested routine: the one to resume
    Kind kind = Kind::Ready;
    double wakeTime = 0;
    uint64_t suspendFrame = 0;
    bool alive = false;                // false once stopped, while a running routine returns
    bool running = false;
    Scheduler* scheduler = nullptr;
};

class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineId Start(Handle owner, Routine routine);   // runs it at once until its first wait
    void Stop(RoutineId id);
    void StopAllOf(Handle owner);
    bool IsRunning(RoutineId id) const;
    size_t RunningCount() const;

    void ResumeFrame(double now, uint64_t frame);      // waits for seconds and frames that are due
    void ResumeEndOfFrame(uint64_t frame);             // routines waiting for the end of this frame

    double Now() const { return now_; }
    uint64_t Frame() const { return frame_; }
    void SetClock(double now, uint64_t frame) { now_ = now; frame_ = frame; }

private:
    void Resume(RoutineEntry& e);
    void Finish(RoutineEntry& e);
    SlotMap<RoutineEntry, RoutineSlotTag> entries_;   // stable addresses: promises point at their entry
    double now_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace ts
