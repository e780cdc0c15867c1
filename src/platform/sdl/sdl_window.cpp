// The game's window and its OpenGL ES 3.0 context.
#include "platform/sdl/sdl_window.h"

#include "platform/engine/log.h"
#include "platform/sdl/window_icon.h"

#include <cstdlib>

namespace ts {

bool StartSdlSystems(Uint32 systems) {
    // Without a session bus the bus library searches the PATH for its launcher and forks it, at
    // every start, to make one; the video's use of the bus (the screen saver) is not worth a bus
    // the game had to start. The address stays set only while the video starts, so programs
    // the game opens later (a link's browser) see the environment as it was.
    const bool noBus = std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr;
    if (noBus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    const bool started = SDL_InitSubSystem(systems) == 0;
    if (noBus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return started;
}

SdlLibrary::SdlLibrary() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");       // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the phone's Back reaches the game as a key
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    const Uint32 wanted = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
    if (!StartSdlSystems(wanted)) {
        error_ = SDL_GetError();
        return;
    }
    started_ = wanted;
    ok_ = true;
}

void SdlLibrary::StartGamepads() {
    // Welcome but not needed: a machine without them still plays. Pads already connected
    // announce themselves with device events once this runs.
    if (ok_ && !(started_ & SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        started_ |= SDL_INIT_GAMECONTROLLER;
}

SdlLibrary::~SdlLibrary() {
    if (started_) SDL_QuitSubSystem(started_);
}

SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

bool SdlWindow::MakeContext(std::string& error) {
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Some servers (Xvfb among them) refuse a swap interval; the frame cap still holds the pace.
    vsyncOn_ = SDL_GL_SetSwapInterval(vsync_ ? 1 : 0) == 0 && vsync_;
    if (vsync_ && !vsyncOn_) Log::Debug("window: vsync refused ({}); running without it", SDL_GetError());
    return true;
}

bool SdlWindow::Open(const WindowSettings& s, std::string& error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= s.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Tapsphere", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
    if (!window_) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    if (SDL_Surface* icon = MakeWindowIcon()) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    vsync_ = s.vsync;
    return MakeContext(error);
}

bool SdlWindow::RecreateContext(std::string& error) {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    return MakeContext(error);
}

void SdlWindow::ToggleFullscreen() {
    SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlWindow::Fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void SdlWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void SdlWindow::PointSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

float SdlWindow::Dpi() const {
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) return ddpi;
    return 96;
}

}  // namespace ts
