// The desktop backend's entry: a window around an engine.
#include "platform/sdl/sdl_app.h"

#include "platform/engine/log.h"
#include "platform/sdl/desktop_runtime.h"
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace ts {

// Runs a windowed game from start to exit code. RunWindowed opens the runtime first, since the
// engine handed to boot and perFrame comes from it, then repeats the same order each turn: events,
// a step, the caller's hook, a capture if one is due, and the present. Failing to open and failing
// to write a requested screenshot both return 1.
bool DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wayland || !*wayland)) return false;
    return StartSdlSystems(SDL_INIT_VIDEO);
}

int RunWindowed(const WindowOptions& options, const std::function<void(Engine&)>& boot,
                const std::function<void(Engine&)>& perFrame) {
    DesktopRuntime runtime(options);
    std::string error;
    if (!runtime.Open(error)) {
        std::fprintf(stderr, "tapsphere: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    Engine& engine = runtime.engine();
    if (boot) boot(engine);
    int frames = options.frames;
    if (!options.screenshot.empty() && frames == 0) frames = 1;   // a screenshot needs a frame
    bool captured = false;
    for (int i = 0; frames < 0 || i < frames; ++i) {
        runtime.PumpEvents();
        if (!runtime.Running()) break;
        runtime.StepFrame();
        if (perFrame) perFrame(engine);
        // With frames = 3 the turn i = 2 is the last; a run without a limit ends when the step or
        // the hook stops the runtime. The capture goes before Present because a swap leaves the
        // back buffer's contents undefined.
        const bool last = (frames >= 0 && i == frames - 1) || !runtime.Running();
        if (last && !options.screenshot.empty()) captured = runtime.capture().CaptureToFile(options.screenshot);
        runtime.Present();
    }
    engine.Quit();
    if (!options.screenshot.empty() && !captured) {
        std::fprintf(stderr, "tapsphere: could not write the screenshot %s\n", options.screenshot.c_str());
        return 1;
    }
    return 0;
}

}  // namespace ts
