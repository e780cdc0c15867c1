#pragma once
// The game on the desktop: SDL, the window and its context, the renderer, sound, the device,
// the store and the Engine, and one frame of the loop in three steps (events, step, present).
#include "platform/engine/engine.h"
#include "platform/files/file_system.h"
#include "platform/files/save_writer.h"
#include "platform/gl/renderer.h"
#include "platform/sdl/font_set.h"
#include "platform/sdl/frame_clock.h"
#include "platform/gl/gl_capture.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/store/key_value_store.h"

#include <memory>
#include <string>

namespace ts {

class DesktopRuntime {
public:
    explicit DesktopRuntime(WindowOptions options);
    ~DesktopRuntime();
    DesktopRuntime(const DesktopRuntime&) = delete;
    DesktopRuntime& operator=(const DesktopRuntime&) = delete;

    bool Open(std::string& error);          // everything, in order; false (and why) when it cannot
    void PumpEvents();                      // window, focus and input events of this frame
    void StepFrame();                       // the engine's frame with the measured time (draws it)
    void Present();                         // shows it, then dialogs and the frame cap
    bool Running() const;                   // no quit from the window or the game yet
    void HandleEvent(const SDL_Event& e);   // one event, as PumpEvents does
    void LoseContext();                     // the GL context is gone: make a new one and rebuild

    Engine& engine() { return *engine_; }
    Renderer& renderer() { return *renderer_; }
    FontSet& fonts() { return fonts_; }
    SdlAudio& audio() { return *audio_; }
    SdlDevice& device() { return device_; }
    SdlWindow& window() { return window_; }
    GlCapture& capture() { return *capture_; }
    bool Focused() const { return focused_; }

private:
    void WindowEvent(const SDL_WindowEvent& w);
    void FollowDrawableSize();
    void SetFocus(bool focused);
    bool Backgrounded() const;              // unfocused, and nothing asks to run on regardless
    void SyncTextInput();
    PointerSpace Space() const;

    WindowOptions options_;
    std::unique_ptr<SdlLibrary> sdl_;
    SdlWindow window_;
    FontSet fonts_;                         // before the renderer that lays text out with it
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<SdlAudio> audio_;
    SdlDevice device_;
    std::unique_ptr<GlCapture> capture_;
    std::unique_ptr<FileSystem> files_;
    std::unique_ptr<SaveWriter> saves_;     // after the files it writes, before the store that feeds it
    std::unique_ptr<KeyValueStore> prefs_;
    std::unique_ptr<Engine> engine_;        // last: it goes first, while all it uses still exists
    SdlInput input_;
    FrameClock clock_;
    bool quit_ = false, focused_ = true, shownFirstFrame_ = false;
};

}  // namespace ts
