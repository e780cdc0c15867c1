// The engine and the order of one frame.
#include "platform/engine/engine.h"


#include <cassert>

namespace ts {
namespace {
// Registers the one running engine in a static pointer and drives its subsystems frame by frame.
// Step divides the measured time over one or more RunFrame calls, and each of those sets the
// clocks before any game code runs. Component's routine calls and handle lookups find the engine
// through the same pointer, so it is set in the constructor and cleared first in the destructor.
Engine*& Current() {
    static Engine* current = nullptr;
    return current;
}
}  // namespace

Engine::Engine(const Platform& platform, uint64_t seed) : random(seed), platform_(platform) {
    assert(!Current() && "Only one Engine may run at a time: destroy the previous one first (tests: use the fixture).");
    assert(platform.files && platform.prefs && platform.device &&
           "Engine needs files, prefs and a device: the headless backend provides recording ones.");
    Current() = this;
    audio = platform.audio;
    capture = platform.capture;
    // The component's handle is the key StartRoutine files its routines under, so a killed
    // component takes its own routines with it.
    world.onComponentKilled = [this](Component& c) { routines.StopAllOf(c.SlotHandle()); };
}

Engine::~Engine() {
    // Members go in reverse order: routines and tweens end before the world they point into.
    Current() = nullptr;
}

RoutineId Component::StartRoutine(Routine routine) {
    if (destroyed_) return {};
    return Engine::Get().routines.Start(handle_, std::move(routine));
}
void Component::StopRoutine(RoutineId id) { Engine::Get().routines.Stop(id); }
void Component::StopAllRoutines() { Engine::Get().routines.StopAllOf(handle_); }

Engine& Engine::Get() {
    assert(Current() && "No Engine is running: create one (tests: derive from the headless fixture).");
    return *Current();
}
bool Engine::Exists() { return Current() != nullptr; }

void* FindInRunningWorld(Handle h) {
    const Engine* e = Current();
    // During teardown the pointer is already null, so a lookup gives null here where Get would
    // assert.
    return e ? e->world.Slots().Get(h) : nullptr;
}

FileSystem& Engine::files() const { return *platform_.files; }
KeyValueStore& Engine::prefs() const { return *platform_.prefs; }
Device& Engine::device() const { return *platform_.device; }

void Engine::SetWindowSize(int pixelsWidth, int pixelsHeight) {
    viewport = Viewport::Fit(pixelsWidth, pixelsHeight);
    screen.width = viewport.width;
    screen.height = viewport.height;
    input.SetScreenWidth(static_cast<float>(screen.width));
}

void Engine::FixedSteps() {
    fixedClock_ += time.Delta();
    int steps = 0;
    while (fixedClock_ >= Time::kFixedStep && steps < 8) {   // at most 8 steps: a hitch must not spiral
        fixedClock_ -= Time::kFixedStep;
        world.RunFixedUpdates();
        physics.Step(world);
        ++steps;
    }
    // Hitting the cap drops the whole backlog: with 10.5 steps due, 8 run and 2.5 are forgotten.
    // Below the cap the remainder carries over to the next frame.
    if (steps == 8) fixedClock_ = 0;
}

void Engine::Step(float measuredSeconds) {
    const int frames = framesPerStep < 1 ? 1 : framesPerStep;
    // With framesPerStep 2 and 0.04 s measured, two frames of 0.02 s run and only the second is
    // drawn. Zero or less counts as 1.
    for (int i = 1; i < frames; ++i) RunFrame(measuredSeconds / static_cast<float>(frames), false);
    RunFrame(measuredSeconds / static_cast<float>(frames), true);
}

// An undrawn frame skips only the render hook. Input edges end with it too, so those added before
// Step reach just the first of several frames.
void Engine::RunFrame(float measuredSeconds, bool drawn) {
    time.BeginFrame(measuredSeconds);
    const uint64_t frame = time.FrameCount();
    world.SetClock(time.Elapsed());
    routines.SetClock(time.Elapsed(), frame);
    input.SetScreenWidth(static_cast<float>(screen.width));

    networkIn.Run();
    FixedSteps();
    ui.Process(world, input, screen.Size());
    world.RunStarts();
    world.RunUpdates();
    routines.ResumeFrame(time.Elapsed(), frame);
    tweens.Advance(time.Delta());
    networkOut.Run();
    world.FlushDestroys(time.Elapsed());
    scenes.AdvanceAsync();
    if (scenes.ApplyPending(world)) {
        physics.Clear();
        world.FreeDestroyed();   // a second copy of a kept object is gone within the frame
    }
    if (render && drawn) render();
    routines.ResumeEndOfFrame(frame);
    world.FreeDestroyed();
    if (afterFrame) afterFrame();
    input.BeginFrame();          // edges of this frame end here; the backend adds the next frame's events
}

void Engine::Quit() {
    world.SendQuit();
    for (auto& hook : quitHooks_) hook();
}

}  // namespace ts
