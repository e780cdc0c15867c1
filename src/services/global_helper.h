#pragma once
// GlobalHelper: the persistent service object of the first scene and the front of the game's
// services: saved progress, the coin balance and stick list, the play counter and every talk with
// the advertising service, the message window, screenshots and sharing, and the small shared
// helpers. Every operation is static, so callers reach it without holding the object.
//
// The pieces with a job of their own are types of their own: Wallet (coins, stick list),
// Progress (the level store), AdPacing (plays counter, interstitial cadence), Sharing (share
// text, capture and share). The rest is split by file: global_helper.cpp (creation, start,
// helpers), global_helper_ads.cpp (the advertising service), global_helper_message.cpp (the
// message window).
#include "platform/ads/ad_service.h"
#include "platform/engine/audio.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/share/share_sheet.h"
#include "services/ad_pacing.h"
#include "services/level_data.h"
#include "services/progress.h"
#include "services/sharing.h"
#include "services/static_state.h"
#include "services/wallet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ts {


// What a finished rewarded video grants, by scene. The scene controllers fill in the calls of
// their scene when they start; `owner` is the controller, so a route of a scene that is gone
// reads as dead and grants nothing.
struct RewardRoute {
    Ref<Component> owner;
    std::function<void()> continueAttempt;      // "MainScene", kind 0, completed
    std::function<void()> openResultPanel;      // "MainScene", kind 0, abandoned
    std::function<void(int hints)> addHints;    // "MainScene", kind 2, completed
    std::function<void()> hidePopup;            // "LevelScene" / "StickScene", completed
    std::function<void(int coins)> addCoins;    // "LevelScene" / "StickScene", completed
};

// Which outside services this run talks to. The desktop game keeps the defaults (the stand-ins);
// tests put scripted ones here before the global objects start.
struct ServiceBackends {
    std::function<std::unique_ptr<AdService>()> makeAds;       // empty: the desktop stand-in
    std::function<std::unique_ptr<ShareSheet>()> makeShare;    // empty: clipboard and a message
    bool adsOff = false;                                       // the player's "no advertising" setting
};

class GlobalHelper : public Component {
public:
    struct Statics {
        Ref<GlobalHelper> Instance;
        int pendingRewardKind = 0;
        int adNetworkEvents = 0;
        bool bannerLoaded = false;
        bool bannerHidden = true;
        AdBannerOptions bannerOptions;             // position "bottom" or "top", chosen at start
        bool rewardedVideoShowing = false;         // a result is awaited; a second one grants nothing
        bool gameMuted = false;
        std::vector<Ref<Object>> sharedObjects;    // scene objects kept across loads
        RewardRoute rewardRoute;
        std::function<void(int actionId)> messageActionHandler;   // the menus' button route; empty: close
        std::function<void(bool muted)> muteHandler;              // the sound manager's SetMuted
        ServiceBackends backends;
        std::unique_ptr<AdService> adService;
        std::string videoScene;                    // the scene the rewarded video was shown in
        std::vector<Ref<AudioSource>> mutedByAds;  // sources muted for an ad, given back exactly
    };
    static inline StaticState<Statics> statics{"GlobalHelper"};
    static inline Ref<GlobalHelper>& Instance = statics.value.Instance;

    // Designer fields.
    bool useLevelDataFile = true;        // false: world records live under "DATA:LEVEL:" + world
    std::string adPublisherId;           // advertising account; the build's id when empty
    bool adsEnabled = true;              // false keeps the banner destroyed and interstitials off
    bool interstitialEnabled = true;
    bool bannerEnabled = true;
    bool bannerAtBottom = true;          // banner position "bottom", else "top"
    bool seedInterstitialCounter = true; // continue the interstitial cadence across runs
    std::string popupButtonText = "O.O"; // caption of the native popup's button when none is given

    void Awake() override;               // the creation rule
    void Start() override;               // save set-up, coin cache, advertising
    void Update() override;              // takes Instance back when it went

    // --- Saved progress (the level store, Progress) ---
    static WorldRecord LoadWorldRecord(int world) { return LevelData().LoadWorldRecord(world); }
    static void SaveWorldRecord(int world, int currentLevel, int maxLevel, int frontierAttempts, bool refresh = true) {
        LevelData().SaveWorldRecord(world, currentLevel, maxLevel, frontierAttempts, refresh);
    }
    static void StoreLevelDataHash() { LevelData().StoreLevelDataHash(); }
    static bool VerifyLevelData(bool reset) { return LevelData().VerifyLevelData(reset); }
    static std::string LevelDataChecksum(std::string_view fileText) { return LevelData().Checksum(fileText); }

    // --- Coins and unlocked sticks (Wallet) ---
    static int GetCoins() { return Wallet::GetCoins(); }
    static void AddCoins(int amount) { Wallet::AddCoins(amount); }
    static std::string CoinBalanceText(int coins) { return Wallet::BalanceText(coins); }
    static std::string UnlockedSticks() { return Wallet::UnlockedSticks(); }
    static bool IsStickUnlocked(int stick) { return Wallet::IsStickUnlocked(stick); }
    static void UnlockStick(int stick) { Wallet::UnlockStick(stick); }

    // --- Advertising (the pacing rules are AdPacing's) ---
    static int GetPlayCount() { return AdPacing::GetPlayCount(); }
    static void CountPlay();             // one finished play: counter, pacing counter, flushed
    static bool IsInterstitialDue() { return AdPacing::IsInterstitialDue(); }
    static bool IsRewardedVideoReady();
    static void ShowRewardedVideo(int rewardKind);       // 0 continue / coins, 2 hints
    static void OnRewardedVideoResult(bool completed);
    static void ShowInterstitial();
    static void ShowBanner();
    static void HideBanner();
    static void SetGameMuted(bool muted);                // the game's audio, while an ad plays

    // --- Message window, screenshots, share ---
    static void ShowMessageBox(const std::string& message, std::optional<std::string> title,
                               std::optional<std::string> button, int actionId);
    static void ShowMessage(const std::string& message);  // no title, no button
    static void ShareNative(const std::string& text, const std::string& image, const std::string& /*subject*/,
                            const std::string& chooserTitle) {
        Sharing::ShareNative(text, image, chooserTitle);
    }
    static Routine ShareScreenshotRoutine(std::optional<std::string> text, std::optional<std::string> path) {
        return Sharing::ShareScreenshotRoutine(std::move(text), std::move(path));
    }
    static Routine CaptureScreenshotRoutine() { return Sharing::CaptureScreenshotRoutine(); }
    static std::string DefaultShareText() { return Sharing::DefaultShareText(); }
    static void NoteResultForSharing(const SharedResult& result) { Sharing::NoteResult(result); }

    // --- Shared helpers ---
    static int RandomRangeExcept(int current, int max, int min);
    static float WrapValue(float value, float period, int mode);
    static int32_t UnixSeconds();
    static std::vector<Ref<Object>> CopyObjectList(const std::vector<Ref<Object>>& list);
    static bool IsApplePlatform();
    static uint32_t HashText(std::string_view text);
    static std::string CheckDigits(std::string_view text);
    static std::string Md5Hex(std::string_view text);
    static std::vector<int> PickDistinct(int min, int max, int count);   // with the engine's random
    static std::vector<int> PickDistinctHashed(int min, int max, int count, std::string_view key);

    // --- Static state (in `statics` and the pieces' own) ---
    static inline std::string& levelDataPath = Progress::statics.value.levelDataPath;
    static inline int& coinCache = Wallet::statics.value.coinCache;
    static inline int& playCount = AdPacing::statics.value.playCount;
    static inline int& playsSinceInterstitial = AdPacing::statics.value.playsSinceInterstitial;
    static inline int& pendingRewardKind = statics.value.pendingRewardKind;
    static inline int& adNetworkEvents = statics.value.adNetworkEvents;
    static inline bool& bannerLoaded = statics.value.bannerLoaded;
    static inline bool& bannerHidden = statics.value.bannerHidden;
    static inline AdBannerOptions& bannerOptions = statics.value.bannerOptions;
    static inline bool& rewardedVideoShowing = statics.value.rewardedVideoShowing;
    static inline bool& gameMuted = statics.value.gameMuted;
    static inline int& screenshotRequest = Sharing::statics.value.screenshotRequest;
    static inline int& screenshotCounter = Sharing::statics.value.screenshotCounter;
    static inline std::vector<Ref<Object>>& sharedObjects = statics.value.sharedObjects;
    static inline RewardRoute& rewardRoute = statics.value.rewardRoute;
    static inline std::function<void(int actionId)>& messageActionHandler = statics.value.messageActionHandler;
    static inline std::function<void(bool muted)>& muteHandler = statics.value.muteHandler;
    static inline ServiceBackends& backends = statics.value.backends;

    static AdService* Ads();             // the advertising service once started, else nullptr

private:
    static LevelDataStore& LevelData();  // made on first use for the running engine, in the live object's mode
    struct Switches { bool ads, interstitial, banner, seedCounter, levelFile; };
    static Switches Current();           // the live object's designer fields, else their defaults
    void SetUpAdvertising();
    static void OnRewardedVideoEvent(const std::string& event, const std::string& tag);
    static void OnInterstitialEvent(const std::string& event, const std::string& tag);
    static void OnBannerEvent(const std::string& event, const std::string& tag);
    static void GrantReward(bool completed);
    static inline std::unique_ptr<AdService>& adService_ = statics.value.adService;
    static inline std::string& videoScene_ = statics.value.videoScene;
    static inline std::vector<Ref<AudioSource>>& mutedByAds_ = statics.value.mutedByAds;
};

}  // namespace ts
