// The browser backend's entry: the runtime, the boot, and the frame handed to the browser.
#include "platform/web/web_app.h"

#include "platform/engine/log.h"
#include "platform/web/browser_runtime.h"

#include <emscripten.h>

namespace ts {
namespace {

EM_JS(void, ts_page_notice, (const char* text), { if (Module.tsNotice) Module.tsNotice(UTF8ToString(text)); });
EM_JS(void, ts_page_failed, (const char* text), { if (Module.tsFailed) Module.tsFailed(UTF8ToString(text)); });
EM_JS(void, ts_page_started, (), { if (Module.tsStarted) Module.tsStarted(); });

struct Running {
    std::unique_ptr<BrowserRuntime> runtime;
    std::function<void(Engine&)> storageRefused;
    bool first = true;
};

void OneFrame(void* user) {
    auto& r = *static_cast<Running*>(user);
    r.runtime->Frame();
    if (!r.first) return;
    r.first = false;   // the home panel is up: the page may take its loading screen away
    ts_page_started();
    if (r.storageRefused && r.runtime->storage().Refused()) r.storageRefused(r.runtime->engine());
}

}  // namespace

void ShowPageNotice(const std::string& text) { ts_page_notice(text.c_str()); }

void RunInBrowser(const BrowserOptions& options, const std::function<void(Engine&)>& boot,
                  std::function<void(Engine&)> storageRefused, std::function<void(Engine&)> perFrame) {
    // The page's lifetime is the game's: the browser ends both, so this is never freed.
    auto* running = new Running{std::make_unique<BrowserRuntime>(options), std::move(storageRefused)};
    std::string error;
    if (!running->runtime->Open(error)) {
        Log::Error("page: {}", error);
        ts_page_failed(error.c_str());
        return;
    }
    running->runtime->perFrame = std::move(perFrame);
    if (boot) boot(running->runtime->engine());
    emscripten_set_main_loop_arg(OneFrame, running, 0, EM_FALSE);   // 0: the browser's animation frames
}

}  // namespace ts
