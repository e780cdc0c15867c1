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
EM_JS(void, ts_page_home, (), { if (Module.tsHomeAt === undefined) Module.tsHomeAt = performance.now(); });

struct Running {
    std::unique_ptr<BrowserRuntime> runtime;
    std::function<void(Engine&)> storageRefused;
    bool first = true, failingShown = false;
};

// Writes the page retries: said once while they keep failing, and again if they fail again later.
void TellFailingWrites(Running& r) {
    const bool failing = r.runtime->storage().Failing();
    if (failing && !r.failingShown && r.storageRefused) r.storageRefused(r.runtime->engine());
    r.failingShown = failing;
}

void OneFrame(void* user) {
    auto& r = *static_cast<Running*>(user);
    r.runtime->Frame();
    TellFailingWrites(r);
    if (!r.first) return;
    r.first = false;   // the game draws: the page takes its own loading screen away
    ts_page_started();
    if (r.storageRefused && r.runtime->storage().Refused()) r.storageRefused(r.runtime->engine());
}

}  // namespace

void ShowPageNotice(const std::string& text) { ts_page_notice(text.c_str()); }

void MarkPageHome() { ts_page_home(); }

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
