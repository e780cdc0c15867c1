#pragma once
// The game in a browser tab: the canvas and its WebGL 2 context, the renderer, Web Audio, the
// device, the IndexedDB-backed store and the Engine, and the page's events: touch, mouse, keys,
// resizes (CSS size x devicePixelRatio), the tab hidden or the page blurred (the game pauses and
// resumes behind the play's shield, as a phone does), and a lost WebGL context rebuilt.
#include "platform/engine/engine.h"
#include "platform/gl/gl_capture.h"
#include "platform/gl/renderer.h"
#include "platform/store/key_value_store.h"
#include "platform/web/browser_storage.h"
#include "platform/web/stb_font_set.h"
#include "platform/web/web_app.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_device.h"
#include "platform/web/web_input.h"

#include <emscripten/html5.h>

#include <memory>
#include <string>

namespace ts {

class BrowserRuntime {
public:
    explicit BrowserRuntime(BrowserOptions options);
    ~BrowserRuntime();
    BrowserRuntime(const BrowserRuntime&) = delete;
    BrowserRuntime& operator=(const BrowserRuntime&) = delete;

    bool Open(std::string& error);   // everything, in order; false (and why) when it cannot
    void Frame();                    // one browser frame: the engine's step with the measured time
    Engine& engine() { return *engine_; }
    BrowserStorage& storage() { return storage_; }
    std::function<void(Engine&)> perFrame;

    // The page's events (registered by Open).
    void Touch(int type, const EmscriptenTouchEvent& e);
    void Mouse(int type, const EmscriptenMouseEvent& e);
    void KeyEvent(int type, const EmscriptenKeyboardEvent& e);
    void SetFocus(bool focused);
    void FollowCanvasSize();
    void ContextLost();
    void ContextRestored();
    void SaveNow();                  // the settings flushed and the folder written back, now
    bool MergeSaves();               // the stored copies merged into this tab's folder; true when it changed
    void Back();                     // the browser's Back took the page's history entry of a run

private:
    bool CreateContext(std::string& error);
    SaveFolderCopies ReadSaveCopies();
    void RegisterEvents();

    BrowserOptions options_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    StbFontSet fonts_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<WebAudio> audio_;
    WebDevice device_;
    std::unique_ptr<GlCapture> capture_;
    BrowserStorage storage_;
    std::unique_ptr<PersistedFileSystem> files_;
    std::unique_ptr<KeyValueStore> prefs_;
    std::unique_ptr<Engine> engine_;   // last: it goes first, while all it uses still exists
    WebInput input_;
    CanvasSpace space_;
    double lastFrame_ = 0, lastFlush_ = 0;
    bool focused_ = true, contextLost_ = false, unpauseAfterFrame_ = false, backGuard_ = false;
};

}  // namespace ts
