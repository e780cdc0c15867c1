// The game's entry in a browser: the game on the browser backend, two-player play marked as out
// of reach (no UDP), sharing through the Web Share API, saves merged with other tabs' by what
// they mean, and a notice when nothing can be saved.
#include "content/game_content.h"
#include "content/statics.h"
#include "platform/web/browser_network.h"
#include "platform/web/web_app.h"
#include "platform/web/web_share.h"
#include "scenes/load_scene_manager.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "services/save_merge_rules.h"
#include "services/wallet.h"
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
