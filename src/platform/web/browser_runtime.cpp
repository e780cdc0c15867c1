// The game in a browser tab: canvas, WebGL 2, sound, device, saves and the page's events.
#include "platform/web/browser_runtime.h"

#include "platform/engine/log.h"
#include "platform/web/png_writer.h"

#include <GLES3/gl3.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ts {
namespace {

constexpr float kBaselineDpi = 160;   // a phone's density 1, which the UI's sizes assume

BrowserRuntime& Self(void* user) { return *static_cast<BrowserRuntime*>(user); }

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    Self(user).Touch(type, *e);
    return EM_TRUE;   // no scrolling, no zoom, and no mouse events made up from the touch
}
EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    Self(user).Mouse(type, *e);
    return EM_FALSE;
}
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    Self(user).KeyEvent(type, *e);
    const auto key = KeyForCode(e->code);
    return key && *key != Key::F11 ? EM_TRUE : EM_FALSE;   // the page does not scroll on Space; F11 stays the browser's
}
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    Self(user).SetFocus(!e->hidden);
    return EM_FALSE;
}
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
    Self(user).SetFocus(false);
    return EM_FALSE;
}
EM_BOOL OnFocus(int, const EmscriptenFocusEvent*, void* user) {
    Self(user).SetFocus(true);
    return EM_FALSE;
}
EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
    Self(user).FollowCanvasSize();
    return EM_FALSE;
}
EM_BOOL OnContextLost(int, const void*, void* user) {
    Self(user).ContextLost();
    return EM_TRUE;   // asks the browser for the context back
}
EM_BOOL OnContextRestored(int, const void*, void* user) {
    Self(user).ContextRestored();
    return EM_FALSE;
}

EM_BOOL OnLeave(int, const void*, void* user) {
    Self(user).SaveNow();
    return EM_FALSE;
}
const char* OnBeforeUnload(int type, const void* event, void* user) {
    OnLeave(type, event, user);
    return nullptr;   // no "leave this page?" question
}

EM_JS(int, ts_page_hidden, (), { return document.hidden ? 1 : 0; });
// The page's Back (web/shell.js): a history entry stands for the pause while a run is on; the
// browser's Back takes it and the page calls ts_page_back, so a second Back leaves.
EM_JS(void, ts_page_back_target, (void* runtime), { if (Module.tsHistory) Module.tsHistory.target = runtime; });
EM_JS(void, ts_page_back_guard, (int wanted), { if (Module.tsHistory) Module.tsHistory.guard(wanted !== 0); });

constexpr double kSettleMs = 1000;   // a changed setting is on storage within about this long

}  // namespace

BrowserRuntime::BrowserRuntime(BrowserOptions options) : options_(std::move(options)), fonts_(options_.fontDirectory) {}

BrowserRuntime::~BrowserRuntime() {
    engine_.reset();
    if (renderer_ && !contextLost_) renderer_->Release();
    renderer_.reset();
    if (context_) emscripten_webgl_destroy_context(context_);
}

bool BrowserRuntime::CreateContext(std::string& error) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE;
    a.depth = EM_TRUE;
    // Multisampling costs most where it is needed least: at two device pixels per CSS pixel and
    // more, edges are already fine, and a software renderer halves its frame rate for it.
    a.antialias = emscripten_get_device_pixel_ratio() < 2 ? EM_TRUE : EM_FALSE;
    a.premultipliedAlpha = EM_FALSE;
    a.preserveDrawingBuffer = EM_FALSE;   // captures read the frame before the browser shows it
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    // The renderer uses no extension, and turning every one on costs a round trip to the GPU each.
    a.enableExtensionsByDefault = EM_FALSE;
    // index.html made the context with these attributes already (GL_PREINITIALIZED_CONTEXT).
    context_ = emscripten_webgl_create_context(options_.canvas.c_str(), &a);
    if (context_ <= 0) {
        error = "this browser has no WebGL 2";
        context_ = 0;
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    // Lets the browser compile programs on threads of its own (Shaders::Prepare hands it them all).
    emscripten_webgl_enable_extension(context_, "KHR_parallel_shader_compile");
    return true;
}

bool BrowserRuntime::Open(std::string& error) {
    if (!CreateContext(error)) return false;
    renderer_ = std::make_unique<Renderer>(fonts_);
    if (!renderer_->Init(error)) return false;
    renderer_->PrepareShaders();   // compiled in the GPU process while the game builds its first scene
    audio_ = std::make_unique<WebAudio>();
    capture_ = std::make_unique<GlCapture>([this](int& w, int& h) { emscripten_get_canvas_element_size(options_.canvas.c_str(), &w, &h); },
                                           WritePng);
    if (storage_.Refused()) Log::Warn("storage: the browser keeps no saves ({}); playing on without them", storage_.Reason());
    files_ = std::make_unique<PersistedFileSystem>(MakeDiskFileSystem());
    files_->MakeDirs(options_.dataDirectory);
    prefs_ = std::make_unique<KeyValueStore>(*files_, options_.dataDirectory + "/prefs.store");
    prefs_->Load();   // no writer thread: the folder is memory, written back to IndexedDB after the frame
    Platform p;
    p.files = files_.get();
    p.prefs = prefs_.get();
    p.audio = audio_.get();
    p.device = &device_;
    p.capture = capture_.get();
    p.dataDirectory = options_.dataDirectory;
    engine_ = std::make_unique<Engine>(p, options_.seed);
    engine_->AddQuitHook([this] { SaveNow(); });
    engine_->render = [this] {
        if (!contextLost_) renderer_->Draw(*engine_);
    };
    FollowCanvasSize();
    RegisterEvents();
    if (ts_page_hidden()) SetFocus(false);
    ts_page_back_target(this);
    storage_.Attach(this);
    lastFrame_ = emscripten_get_now();
    return true;
}

void BrowserRuntime::RegisterEvents() {
    const char* canvas = options_.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);   // a release outside the canvas too
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnBlur);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnFocus);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnResize);
    emscripten_set_webglcontextlost_callback(canvas, this, EM_TRUE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, this, EM_TRUE, OnContextRestored);
    emscripten_set_beforeunload_callback(this, OnBeforeUnload);
}

// The drawable follows the canvas's CSS box (which the page keeps inside the safe area) times
// the device pixel ratio, so a phone draws at its own resolution.
void BrowserRuntime::FollowCanvasSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(options_.canvas.c_str(), &cssW, &cssH);
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.5, 8.0);
    cssW = std::clamp(cssW, 1.0, 16384.0);
    cssH = std::clamp(cssH, 1.0, 16384.0);
    const int w = std::clamp(static_cast<int>(std::lround(cssW * ratio)), 1, 8192);
    const int h = std::clamp(static_cast<int>(std::lround(cssH * ratio)), 1, 8192);
    int nowW = 0, nowH = 0;   // index.html sized it before making the context: then it is left as it is
    emscripten_get_canvas_element_size(options_.canvas.c_str(), &nowW, &nowH);
    if (nowW != w || nowH != h) emscripten_set_canvas_element_size(options_.canvas.c_str(), w, h);
    // The engine's rule places the play area (and sizes the screen to it), as on the desktop; the
    // renderer draws into that viewport, so a drawable left at its default would show a corner.
    engine_->SetWindowSize(w, h);
    engine_->screen.dpi = static_cast<float>(kBaselineDpi * ratio);
    space_ = CanvasSpace{cssW, cssH, w, h, engine_->viewport};
}

void BrowserRuntime::Touch(int type, const EmscriptenTouchEvent& e) {
    Input& input = engine_->input;
    const int count = std::clamp(e.numTouches, 0, 32);
    for (int i = 0; i < count; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        if (!t.isChanged) continue;
        const Vec2 at = space_.Pixels(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: input_.FingerDown(input, t.identifier, at); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: input_.FingerMove(input, t.identifier, at); break;
            case EMSCRIPTEN_EVENT_TOUCHEND: input_.FingerUp(input, t.identifier, at, false); break;
            default: input_.FingerUp(input, t.identifier, at, true); break;
        }
    }
}

void BrowserRuntime::Mouse(int type, const EmscriptenMouseEvent& e) {
    const Vec2 at = space_.Pixels(static_cast<double>(e.targetX), static_cast<double>(e.targetY));
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) input_.MouseMove(engine_->input, at);
    else if (e.button == 0) input_.Mouse(engine_->input, type == EMSCRIPTEN_EVENT_MOUSEDOWN, at);
}

void BrowserRuntime::KeyEvent(int type, const EmscriptenKeyboardEvent& e) {
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    input_.KeyEvent(engine_->input, e.code, down, e.repeat != 0);
    // Typed characters reach a focused text field (a named key, "Enter" say, is longer than one character).
    const size_t length = strnlen(e.key, sizeof e.key);
    const auto lead = static_cast<unsigned char>(e.key[0]);
    const size_t expected = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (down && engine_->ui.FocusedField() && length == expected && lead >= 0x20 && lead != 0x7F)
        engine_->input.TypeText(std::string(e.key, length));
}

// Hidden or blurred: the game clock stops (the play shields the attempt when it comes back), sound
// pauses, held buttons let go, and the saves are written now, since a phone may end the tab.
void BrowserRuntime::SetFocus(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    if (focused) {
        // A hidden tab gets no frames, so the game has not seen the pause yet: the first frame
        // back still runs paused (the pause card opens there) and the clock goes on after it.
        unpauseAfterFrame_ = true;
        audio_->ResumeAll();
        lastFrame_ = emscripten_get_now();
    } else {
        // A two-player session plays on while the page is only blurred, as the desktop does: the
        // other phones wait on it. A hidden tab gets no frames, so it stops all the same.
        engine_->time.paused = !engine_->time.keepRunningUnfocused;
        audio_->PauseAll();
        input_.ReleaseAll(engine_->input);
        SaveNow();
    }
}

void BrowserRuntime::SaveNow() {
    if (!prefs_->FlushNow()) Log::Warn("could not save settings");
    files_->TakeChanged();
    storage_.Persist();
}

namespace {

// A saved file's path as the page lists it, relative to the folder: nothing that climbs out of it.
bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '/') return false;
    for (size_t at = 0; at <= name.size();) {
        const size_t end = std::min(name.find('/', at), name.size());
        const std::string_view part = name.substr(at, end - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = end + 1;
    }
    return true;
}

constexpr size_t kMaxMergedFiles = 256;

}  // namespace

// The page's list of files, each with its three copies (a name that is not a plain path inside the
// folder is left alone).
SaveFolderCopies BrowserRuntime::ReadSaveCopies() {
    FileSystem& disk = *files_;
    const std::string list = disk.ReadAll(kMergeNames).value_or("");
    SaveFolderCopies folder;
    for (size_t at = 0; at < list.size() && folder.size() < kMaxMergedFiles;) {
        const size_t end = std::min(list.find('\n', at), list.size());
        const std::string name = list.substr(at, end - at);
        at = end + 1;
        if (!PlainName(name)) {
            Log::Warn("storage: a stored file named \"{}\" is left alone", name.substr(0, 60));
            continue;
        }
        folder[name] = SaveCopies{disk.ReadAll(std::string(kBaseCopies) + "/" + name), disk.ReadAll(options_.dataDirectory + "/" + name),
                                  disk.ReadAll(std::string(kStoredCopies) + "/" + name)};
    }
    return folder;
}

bool BrowserRuntime::MergeSaves() {
    // The store's newest values go into the file first, so the merge sees all this tab changed.
    if (prefs_->Dirty() && !prefs_->FlushNow()) Log::Warn("could not save settings");
    const SaveFolderCopies folder = ReadSaveCopies();
    MergedFolder merged;
    if (options_.mergeSaves) merged = options_.mergeSaves(folder);
    else
        for (const auto& [name, copies] : folder) merged[name] = MergeCopies(copies);
    bool changed = false, storeChanged = false;
    for (const auto& [name, bytes] : merged) {
        const auto copies = folder.find(name);
        if (copies == folder.end() || bytes == copies->second.mine) continue;
        const std::string path = options_.dataDirectory + "/" + name;
        if (bytes) files_->MakeDirs(path.substr(0, path.rfind('/')));
        if (!(bytes ? files_->WriteAll(path, *bytes) : files_->Remove(path))) {
            Log::Warn("storage: could not take in the stored {}", name);
            continue;
        }
        changed = true;
        storeChanged = storeChanged || path == prefs_->Path();
    }
    files_->TakeChanged();   // the page writes back what the folder holds now
    if (storeChanged) {
        prefs_->Load();
        if (options_.savesReloaded) options_.savesReloaded(*engine_);
    }
    return changed;
}

void BrowserRuntime::Back() {
    input_.KeyEvent(engine_->input, "BrowserBack", true, false);
    input_.KeyEvent(engine_->input, "BrowserBack", false, false);
}

void BrowserRuntime::ContextLost() {
    if (contextLost_) return;
    Log::Info("page: the WebGL context was lost; waiting for it to come back");
    contextLost_ = true;
    renderer_->ContextLost();
}

void BrowserRuntime::ContextRestored() {
    if (!contextLost_) return;
    emscripten_webgl_make_context_current(context_);
    std::string error;
    if (!renderer_->Init(error)) {
        Log::Error("page: the WebGL context came back but cannot draw: {}", error);
        return;
    }
    renderer_->PrepareShaders();
    contextLost_ = false;
    Log::Info("page: the WebGL context is back; drawing again");
}

void BrowserRuntime::Frame() {
    const double now = emscripten_get_now();
    const float seconds = static_cast<float>(std::clamp((now - lastFrame_) / 1000.0, 0.0, 1.0));
    lastFrame_ = now;
    engine_->Step(seconds);
    if (unpauseAfterFrame_) {
        unpauseAfterFrame_ = false;
        engine_->time.paused = !focused_ && !engine_->time.keepRunningUnfocused;
    }
    if (engine_->time.pausable != backGuard_) {
        backGuard_ = engine_->time.pausable;
        ts_page_back_guard(backGuard_ ? 1 : 0);
    }
    if (perFrame) perFrame(*engine_);
    // A tab can be closed at any moment and a phone ends background tabs without a word, so a
    // setting the game changed but did not flush yet is flushed soon, not at a quit that never comes.
    if (prefs_->Dirty() && now - lastFlush_ > kSettleMs) {
        lastFlush_ = now;
        if (!prefs_->FlushNow()) Log::Warn("could not save settings");
    }
    if (files_->TakeChanged()) storage_.Persist();   // after every store flush, the folder goes back to IndexedDB
}

}  // namespace ts

// The page's write-back has the stored copies ready: 1 when this tab's folder took something in.
extern "C" EMSCRIPTEN_KEEPALIVE int ts_saves_merge(void* runtime) {
    return runtime && static_cast<ts::BrowserRuntime*>(runtime)->MergeSaves() ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void ts_page_back(void* runtime) {
    if (runtime) static_cast<ts::BrowserRuntime*>(runtime)->Back();
}
