#pragma once
// The desktop backend's entry: a window drawn with OpenGL ES 3.0 around an Engine.
#include "platform/engine/engine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ts {

struct WindowOptions {
    int width = 540, height = 960;      // points
    bool fullscreen = false;
    int fps = 0;                        // 0: no cap (vsync, where the display allows it)
    bool vsync = true;
    int frames = -1;                    // stop after this many frames; -1: until quit
    std::string screenshot;             // PNG of the last frame
    std::string dataDirectory;          // empty: the default data directory
    uint64_t seed = 1;
    bool developerMode = false;
};

// A display can be opened: DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts. SDL's video
// stays started for RunWindowed, so the display is connected to once.
bool DisplayAvailable();

// Opens the window, builds an Engine on the desktop platform, calls boot(engine), runs frames
// until the window closes, the game asks to quit or `frames` have run; then engine.Quit() (which
// flushes the store). With `screenshot`, the last frame is written as a PNG. Returns the exit code.
int RunWindowed(const WindowOptions& options, const std::function<void(Engine&)>& boot,
                const std::function<void(Engine&)>& perFrame = {});

}  // namespace ts
