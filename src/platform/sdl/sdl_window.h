#pragma once
// The game's window and its OpenGL ES 3.0 context: portrait by default, resizable, high-DPI
// aware (sizes below are drawable pixels unless named points), with the game's title and icon.
#include <SDL.h>

#include <string>

namespace ts {

// SDL itself, started for video, events, timers and gamepads; stopped when it goes.
// SDL_InitSubSystem without starting a session bus for the video when the desktop has none.
bool StartSdlSystems(Uint32 systems);

class SdlLibrary {
public:
    SdlLibrary();
    ~SdlLibrary();
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    void StartGamepads();           // after the first frame: it scans devices

private:
    bool ok_ = false;
    Uint32 started_ = 0;
    std::string error_;
};

struct WindowSettings {
    int width = 540, height = 960;   // points
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;             // tests: no need to show it
};

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool Open(const WindowSettings& settings, std::string& error);
    bool RecreateContext(std::string& error);   // after a lost context: a new one, made current
    void Swap() { SDL_GL_SwapWindow(window_); }
    void ToggleFullscreen();
    bool Fullscreen() const;
    void DrawableSize(int& width, int& height) const;
    void PointSize(int& width, int& height) const;
    float Dpi() const;
    SDL_Window* get() const { return window_; }
    Uint32 Id() const { return window_ ? SDL_GetWindowID(window_) : 0; }
    bool VsyncOn() const { return vsyncOn_; }

private:
    bool MakeContext(std::string& error);
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool vsync_ = true, vsyncOn_ = false;
};

}  // namespace ts
