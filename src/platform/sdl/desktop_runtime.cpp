// The game on the desktop: SDL, the window, the renderer, sound, the device and the store.
#include "platform/sdl/desktop_runtime.h"

#include "platform/engine/log.h"
#include "platform/sdl/png_writer.h"

#include <GLES3/gl3.h>

namespace ts {
namespace {
// Builds the desktop backend around one Engine and drives its frames. Open creates the parts in
// order of need and hands the Engine plain pointers to them, so they must outlive it. Each frame
// then handles waiting events, steps the engine, which draws through its render hook, and presents
// the result. Focus changes, lost contexts and quit requests are kept as state that these steps
// consult. Apart from construction, nearly everything here relies on a successful Open, since the
// engine and renderer do not exist before it.
constexpr GLenum kContextLost = 0x0507;   // GL_CONTEXT_LOST of ES 3.2 and KHR_robustness
}

DesktopRuntime::DesktopRuntime(WindowOptions options) : options_(std::move(options)), clock_(options_.fps) {}

// The engine goes first because its render hook draws through the renderer. The renderer is
// released while the window member still exists; it is null when Open stopped early.
DesktopRuntime::~DesktopRuntime() {
    engine_.reset();
    if (renderer_) renderer_->Release();
    renderer_.reset();
}

// A false return leaves the later members null, engine_ among them, so the accessors that
// dereference them may be used only after true.
bool DesktopRuntime::Open(std::string& error) {
    sdl_ = std::make_unique<SdlLibrary>();
    if (!sdl_->ok()) {
        error = "SDL did not start: " + sdl_->error();
        return false;
    }
    WindowSettings ws;
    ws.width = options_.width;
    ws.height = options_.height;
    ws.fullscreen = options_.fullscreen;
    ws.vsync = options_.vsync;
    if (!window_.Open(ws, error)) return false;
    renderer_ = std::make_unique<Renderer>(fonts_);
    if (!renderer_->Init(error)) return false;
    // Only the object is made here; Present opens the sound after the first frame is shown.
    audio_ = std::make_unique<SdlAudio>();
    device_.parent = window_.get();
    // True for a run with a set number of frames, such as 1, and false for a negative value.
    device_.answerAtOnce = options_.frames >= 0;
    // The size is asked for at each capture, so a window resized since then is read at its present
    // size.
    capture_ = std::make_unique<GlCapture>([this](int& w, int& h) { window_.DrawableSize(w, h); }, SavePng);

    const std::string dir = options_.dataDirectory.empty() ? ResolveDataDirectory() : options_.dataDirectory;
    files_ = MakeDiskFileSystem();
    const bool writable = CanWriteIn(*files_, dir);
    saves_ = std::make_unique<SaveWriter>(*files_);
    prefs_ = std::make_unique<KeyValueStore>(*files_, dir + "/prefs.store");
    prefs_->Load();
    prefs_->UseWriter(saves_.get());
    // These are borrowed pointers; the unique_ptr members and device_ remain the owners.
    Platform p;
    p.files = files_.get();
    p.prefs = prefs_.get();
    p.audio = audio_.get();
    p.device = &device_;
    p.capture = capture_.get();
    p.dataDirectory = dir;
    p.dataDirectoryWritable = writable;
    p.developerMode = options_.developerMode;
    engine_ = std::make_unique<Engine>(p, options_.seed);
    engine_->AddQuitHook([this] {   // the settings are this backend's to keep
        if (!prefs_->FlushNow()) Log::Warn("could not save settings at quit");
    });
    engine_->render = [this] { renderer_->Draw(*engine_); };
    // Needs the engine, and gives it a size before its first step.
    FollowDrawableSize();
    SDL_StopTextInput();   // on only while a text field has the focus
    // The first Tick returns 0 in any case. This sets the start of the frame cap: at 60 fps the
    // first wait ends about 16.7 ms from here.
    clock_.Restart();
    return true;
}

// Points and pixels differ on a high-DPI display, where 800 points may be 1600 pixels. It is built
// anew for each event, so a resize earlier in the same queue already counts.
PointerSpace DesktopRuntime::Space() const {
    PointerSpace s;
    window_.PointSize(s.pointsWidth, s.pointsHeight);
    window_.DrawableSize(s.pixelsWidth, s.pixelsHeight);
    s.viewport = engine_->viewport;
    return s;
}

void DesktopRuntime::FollowDrawableSize() {
    int w = 0, h = 0;
    window_.DrawableSize(w, h);
    engine_->SetWindowSize(w, h);
    engine_->screen.dpi = window_.Dpi();
}

void DesktopRuntime::SetFocus(bool focused) {
    // Losing focus and going to the background may both be reported; only the first changes
    // anything.
    if (focused_ == focused) return;
    // Has to be set before Backgrounded() below, which reads it.
    focused_ = focused;
    engine_->time.paused = Backgrounded();   // the game clock stops; frames keep coming, with no time in them
    if (focused) {
        audio_->ResumeAll();
        // Without this the next Tick would also count the time since the last frame before focus
        // returned.
        clock_.Restart();
    } else {
        audio_->PauseAll();
        // A key let go while another window has the focus sends no release here, so held input is
        // let go now.
        input_.ReleaseAll(engine_->input);
    }
}

void DesktopRuntime::WindowEvent(const SDL_WindowEvent& w) {
    if (w.windowID != window_.Id()) return;
    switch (w.event) {
        // SDL may send both events for one resize; the second run just reads the same size again.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: FollowDrawableSize(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SetFocus(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocus(true); break;
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        default: break;
    }
}

void DesktopRuntime::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; return;
        case SDL_WINDOWEVENT: WindowEvent(e.window); return;
        case SDL_APP_WILLENTERBACKGROUND: SetFocus(false); return;
        case SDL_APP_DIDENTERFOREGROUND: SetFocus(true); return;
        case SDL_RENDER_DEVICE_RESET: LoseContext(); return;
        default: break;
    }
    // Repeats are ignored, so holding F11 toggles once. The event still goes on to the input
    // below.
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11) {
        window_.ToggleFullscreen();
        FollowDrawableSize();
    }
    input_.Handle(e, engine_->input, Space());
}

void DesktopRuntime::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

// Compares with SDL's own state, so a start or stop is sent only when the wish and the state
// differ.
void DesktopRuntime::SyncTextInput() {
    const bool wanted = static_cast<bool>(engine_->ui.FocusedField());
    if (wanted && !SDL_IsTextInputActive()) SDL_StartTextInput();   // and the on-screen keyboard, where there is one
    else if (!wanted && SDL_IsTextInputActive()) SDL_StopTextInput();
}

bool DesktopRuntime::Backgrounded() const { return !focused_ && !engine_->time.keepRunningUnfocused; }

void DesktopRuntime::StepFrame() {
    engine_->time.paused = Backgrounded();   // the game may have started or ended a session meanwhile
    engine_->Step(clock_.Tick());
    // After the step, because the step can move the focus to or from a text field.
    SyncTextInput();
}

void DesktopRuntime::Present() {
    window_.Swap();
    if (!shownFirstFrame_) {   // what the first frame does not need starts once it shows
        shownFirstFrame_ = true;
        sdl_->StartGamepads();
        audio_->Open();
    }
    if (glGetError() == kContextLost) LoseContext();
    if (device_.ShowPending()) clock_.Restart();   // the dialog's wait is no game time
    // With a null event SDL leaves what arrives in the queue, so PumpEvents still gets it, and
    // input ends the wait before the 50 ms are up.
    if (Backgrounded()) SDL_WaitEventTimeout(nullptr, 50);   // in the background: a slow, cheap pace
    clock_.WaitForNextFrame();
}

bool DesktopRuntime::Running() const { return !quit_ && !engine_->QuitRequested(); }

void DesktopRuntime::LoseContext() {
    Log::Info("window: the graphics context was lost; rebuilding it");
    renderer_->ContextLost();
    std::string error;
    // Init runs only once there is a new context. If either fails, quit_ makes Running() false and
    // the loop can end.
    if (!window_.RecreateContext(error) || !renderer_->Init(error)) {
        Log::Error("window: {}", error);
        quit_ = true;
    }
}

}  // namespace ts
