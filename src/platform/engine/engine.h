#pragma once
// The engine: one per running game (and per test). Engine::Step states the order of a frame.
#include "platform/engine/audio.h"
#include "platform/engine/frame_phase.h"
#include "platform/engine/game_time.h"
#include "platform/engine/input.h"
#include "platform/engine/physics.h"
#include "platform/engine/random.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/routine.h"
#include "platform/engine/scenes.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "platform/engine/viewport.h"
#include "platform/engine/world.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class FileSystem;
class KeyValueStore;
class Device;
class ScreenCapture;

struct Screen {
    int width = 540, height = 960;      // the play area's drawable pixels (Engine::viewport places it)
    float dpi = 96;
    Vec2 Size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
    bool Contains(Vec2 pixels) const {   // false in the bars beside a pillarboxed play area
        return pixels.x >= 0 && pixels.y >= 0 && pixels.x < static_cast<float>(width) && pixels.y < static_cast<float>(height);
    }
    float CanvasHeight() const { return static_cast<float>(height) / static_cast<float>(width > 0 ? width : 1) * kCanvasWidth; }
};

// What a backend lends the engine. Everything here outlives the Engine.
struct Platform {
    FileSystem* files = nullptr;
    KeyValueStore* prefs = nullptr;
    AudioSink* audio = nullptr;
    Device* device = nullptr;
    ScreenCapture* capture = nullptr;
    std::string dataDirectory;
    bool dataDirectoryWritable = true;  // the backend's probe at start (CanWriteIn)
    bool developerMode = false;         // --dev: stand-ins answer at once
};

class Engine {
public:
    explicit Engine(const Platform& platform, uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();               // the running engine; asserts when there is none
    static bool Exists();

    // One frame, in this order: time and input edges -> network in -> fixed physics steps (FixedUpdate,
    // contacts) -> UI events -> Start, Update -> routines -> tweens -> network out -> deferred destroys
    // -> scene switch -> render -> end-of-frame routines (capture).
    void Step(float measuredSeconds);
    // Frames run per Step, the last one drawn: a replay watched at twice its speed runs two of
    // its recorded frames in every frame of the window.
    int framesPerStep = 1;
    void Quit();                        // OnApplicationQuit everywhere, then the quit hooks in order
    void AddQuitHook(std::function<void()> hook) { quitHooks_.push_back(std::move(hook)); }   // services: flush what they keep
    bool QuitRequested() const { return quitRequested_; }
    // The physics clock's remainder below one fixed step. A replay starts its attempt with the
    // recorded one, so its contacts fall in the same steps as they did.
    double FixedClock() const { return fixedClock_; }
    void SetFixedClock(double remainder) { fixedClock_ = remainder; }
    void RequestQuit() { quitRequested_ = true; }

    // What arrived since the last frame is taken in before anything of this frame reads it; what
    // this frame's updates and routines queued leaves before the frame is drawn. Declared before
    // the world, so they outlive the components whose hooks they hold.
    FramePhase networkIn, networkOut;
    World world;
    Time time;
    Input input;
    Random random;
    Resources resources;
    Scheduler routines;
    Tweens tweens;
    Physics physics;
    Scenes scenes;
    UiEvents ui;
    RenderSettings renderSettings;
    Screen screen;                      // what the game lays out in: the play area
    Viewport viewport;                  // where the play area lies in the window
    // The backend's drawable changed size: the play area is fitted into it and the screen follows.
    void SetWindowSize(int pixelsWidth, int pixelsHeight);

    FileSystem& files() const;
    KeyValueStore& prefs() const;
    Device& device() const;
    AudioSink* audio = nullptr;         // none: silent
    ScreenCapture* capture = nullptr;   // none: captures fail
    const std::string& DataDirectory() const { return platform_.dataDirectory; }
    bool DataDirectoryWritable() const { return platform_.dataDirectoryWritable; }
    bool DeveloperMode() const { return platform_.developerMode; }

    std::function<void()> render;       // the backend draws here
    std::function<void()> afterFrame;   // scripted input, recorders: after the end-of-frame routines

private:
    void FixedSteps();
    void RunFrame(float measuredSeconds, bool drawn);
    Platform platform_;
    double fixedClock_ = 0;
    bool quitRequested_ = false;
    std::vector<std::function<void()>> quitHooks_;
};

// Short ways to the running engine for game code.
inline Engine& E() { return Engine::Get(); }
inline Time& GameTime() { return Engine::Get().time; }
inline Input& GameInput() { return Engine::Get().input; }
inline KeyValueStore& Prefs() { return Engine::Get().prefs(); }

}  // namespace ts
