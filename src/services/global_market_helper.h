#pragma once
// GlobalMarketHelper: the front the game calls for leaderboards, sign-in and the cloud store.
// Behind it sits the platform's game services (Android: kind 1, iOS/macOS: kind 2). Desktop
// and developer runs have none (kind 0); the desktop then keeps a local board of best values
// so the leaderboard button still shows something.
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "services/static_state.h"
#include "platform/gameservices/game_services.h"
#include "platform/gameservices/local_leaderboards.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class GameServices;
class LocalLeaderboards;

class GlobalMarketHelper : public Component {
public:
    struct Statics {
        Ref<GlobalMarketHelper> Instance;
        int servicesKind = 0;                  // 0 none, 1 Android, 2 iOS/macOS
        bool signedIn = false;                 // of the wrapper in use
        // The platform's services for kinds 1 and 2, made at start; tests set a scripted one.
        std::function<std::unique_ptr<GameServices>()> makePlatformServices;
        bool localBoardEnabled = true;         // desktop: keep best values in the data directory
        std::unique_ptr<GameServices> services;
        std::unique_ptr<LocalLeaderboards> localBoard;
    };
    static inline StaticState<Statics> statics{"GlobalMarketHelper"};
    static inline Ref<GlobalMarketHelper>& Instance = statics.value.Instance;

    std::vector<std::string> leaderboardIds;   // designer field: Android board ids by board number

    void Awake() override;                     // becomes Instance
    void Start() override;                     // sign-in by platform

    static void ReportScore(int board, int value);        // dropped unless signed in (kind 1, 2) or kept locally (kind 0)
    static void ShowLeaderboards();
    static std::string LeaderboardId(int board);          // configured id on Android, else prefix + "l." + n
    static std::string GetCloudValue(const std::string& key);            // empty in this build
    static void SetCloudValue(const std::string& key, const std::string& value);   // stores nothing in this build
    static bool SignedIn();                    // the wrapper in use has authenticated
    static std::string UserName();             // the signed-in player's name, else empty

    static void SignIn();                      // the wrapper's sign-in: availability (Android), then authentication
    static void Connect(int kind);             // kind 1 or 2: make the platform's services and sign in

    static inline int& servicesKind = statics.value.servicesKind;
    static inline bool& signedIn = statics.value.signedIn;
    static inline std::function<std::unique_ptr<GameServices>()>& makePlatformServices = statics.value.makePlatformServices;
    static inline bool& localBoardEnabled = statics.value.localBoardEnabled;

    static GameServices* Services();           // the wrapper in use (kinds 1, 2), else nullptr
    static LocalLeaderboards* LocalBoard();         // the desktop board (kind 0, not developer mode), else nullptr

private:
    static inline std::unique_ptr<GameServices>& services_ = statics.value.services;
    static inline std::unique_ptr<LocalLeaderboards>& localBoard_ = statics.value.localBoard;
    static void ShowLocalBoards();
};

}  // namespace ts
