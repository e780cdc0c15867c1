// The game's entry in a browser: the game on the browser backend, two-player play marked as out
// of reach (no UDP), sharing through the Web Share API, and a notice when nothing can be saved.
#include "content/game_content.h"
#include "content/statics.h"
#include "platform/web/browser_network.h"
#include "platform/web/web_app.h"
#include "platform/web/web_share.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "twoplayer/peer_transport.h"

#include <chrono>

int main() {
    using namespace ts;
    ResetGameStatics();
    PeerTransport::setup.makeNetwork = [] { return std::make_shared<BrowserNetwork>(); };
    PeerTransport::setup.unavailableKey = "^two_player_no_udp";
    GlobalHelper::backends.makeShare = [] {
        return std::make_unique<WebShareSheet>([]() -> Device& { return Engine::Get().device(); },
                                               [] { GlobalHelper::ShowMessage(LocalizationService::Lookup("^share_copied")); });
    };
    BrowserOptions options;
    options.seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    RunInBrowser(
        options,
        [](Engine& engine) {
            RegisterGameContent(engine);
            StartGame(engine);
        },
        [](Engine&) { ShowPageNotice(LocalizationService::Lookup("^storage_refused")); });
    return 0;
}
