// The game's entry in a browser: the game on the browser backend, two-player play through the
// room service's WebSocket door (the page's own host on port 40080 unless ?rooms=ws://HOST:PORT
// names another), sharing through the Web Share API, saves merged with other tabs' by what they
// mean, and a notice when nothing can be saved. ?events=1 prints a line per two-player event to
// the console, as --log-events does.
#include "content/game_content.h"
#include "content/statics.h"
#include "platform/web/browser_network.h"
#include "platform/web/web_app.h"
#include "platform/web/web_share.h"
#include "menus/ui_query.h"
#include "scenes/load_scene_manager.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "services/save_merge_rules.h"
#include "services/wallet.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/two_player_events.h"

#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The page's parameter, or the default: ws(s) to the page's own host.
EM_JS(void, ts_rooms_url, (char* out, int size), {
    var named = new URLSearchParams(location.search).get('rooms');
    var ok = named && named.length < 256 && (named.indexOf('ws://') === 0 || named.indexOf('wss://') === 0) &&
             named.indexOf(' ') < 0;
    var url = ok ? named : (location.protocol === 'https:' ? 'wss://' : 'ws://') + (location.hostname || '127.0.0.1') + ':40080/';
    stringToUTF8(url, out, size);
});

EM_JS(int, ts_log_events, (), { return new URLSearchParams(location.search).get('events') === '1' ? 1 : 0; });

std::string RoomsUrl() {
    char url[300] = {};
    ts_rooms_url(url, sizeof url);
    return url;
}

}  // namespace

// For the page's tests, which tap where a finger would: the centre of the named clickable button
// (or text field) as fractions of the canvas from its top-left corner. The name goes into the query buffer.
extern "C" {
EMSCRIPTEN_KEEPALIVE char* ts_query_buffer() {
    static char name[64];
    return name;
}
EMSCRIPTEN_KEEPALIVE float* ts_query_result() {
    static float at[2];
    return at;
}
EMSCRIPTEN_KEEPALIVE int ts_button_at() {
    using namespace ts;
    if (!Engine::Exists()) return 0;
    Engine& engine = Engine::Get();
    char* name = ts_query_buffer();
    name[63] = '\0';
    // A clickable button of that name, else a text field shown under it.
    const RectTransform* rect = nullptr;
    if (const Button* button = FindButtonByName(engine.world, name)) rect = button->object().rect();
    else
        engine.world.Each<TextField>([&](TextField& f) {
            if (!rect && f.object().name == name && f.object().ActiveInHierarchy()) rect = f.object().rect();
        });
    if (!rect) return 0;
    const Vec2 play = rect->CanvasRect().Center() * (static_cast<float>(engine.screen.width) / kCanvasWidth);
    const Viewport& v = engine.viewport;
    ts_query_result()[0] = (play.x + static_cast<float>(v.x)) / static_cast<float>(v.windowWidth);
    ts_query_result()[1] = 1.f - (play.y + static_cast<float>(v.y)) / static_cast<float>(v.windowHeight);
    return 1;
}
}

int main() {
    using namespace ts;
    ResetGameStatics();
    PeerTransport::setup.makeNetwork = [url = RoomsUrl()] { return std::make_shared<BrowserNetwork>(url); };
    if (ts_log_events())
        TwoPlayerEvents::AddListener([](std::string_view, std::string_view line) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        });
    GlobalHelper::backends.makeShare = [] {
        return std::make_unique<WebShareSheet>([]() -> Device& { return Engine::Get().device(); },
                                               [] { GlobalHelper::ShowMessage(LocalizationService::Lookup("^share_copied")); });
    };
    BrowserOptions options;
    options.seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    options.mergeSaves = [](const SaveFolderCopies& folder) { return MergeGameSaves(folder, GlobalHelper::LevelDataChecksum); };
    options.savesReloaded = [](Engine&) { Wallet::ReadCoins(); };
    RunInBrowser(
        options,
        [](Engine& engine) {
            RegisterGameContent(engine);
            StartGame(engine);
        },
        [](Engine&) { ShowPageNotice(LocalizationService::Lookup("^storage_refused")); },
        [](Engine&) {
            LoadSceneManager* loader = LoadSceneManager::Instance.get();
            if (!loader) return;
            // The page shows its own progress while the download runs; the game's loading screen
            // then stays only while a scene loads. (The manager comes with the first scene, at the
            // end of the first frame, and starts loading on the next.) The desktop keeps its
            // minimum time, which shows the title steadily instead of as a flash.
            loader->minShowMilliseconds = 0;
            loader->firstLoadExtraMilliseconds = 0;
            if (loader->completedLoads > 0) MarkPageHome();
        });
    return 0;
}
