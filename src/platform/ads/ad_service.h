#pragma once
// The advertising service, as narrow as the game uses it: start with an account id and manual
// fetching, then per format fetch / is-available / show (the banner: show with a position, hide,
// destroy), and listeners for network callbacks and display events. Event names are the
// service's own texts; the game acts on a few of them and ignores every other.
#include <functional>
#include <string>

namespace ts {

enum class AdFormat { RewardedVideo, Interstitial, Banner };

namespace ad_events {
inline constexpr const char* kVideoComplete = "incentivized_result_complete";
inline constexpr const char* kVideoIncomplete = "incentivized_result_incomplete";
inline constexpr const char* kAudioStarting = "audio_starting";
inline constexpr const char* kAudioFinished = "audio_finished";
inline constexpr const char* kLoaded = "loaded";
inline constexpr const char* kShow = "show";
inline constexpr const char* kHide = "hide";
inline constexpr const char* kClick = "click";
inline constexpr const char* kAvailable = "available";
inline constexpr const char* kFetchedFailed = "fetched_failed";
}  // namespace ad_events

inline constexpr const char* kBannerBottom = "bottom";
inline constexpr const char* kBannerTop = "top";

struct AdStartOptions {
    bool autoFetch = false;            // the game fetches every format itself
};

struct AdBannerOptions {
    std::string position = kBannerBottom;   // "bottom" or "top"
};

class AdService {
public:
    using NetworkListener = std::function<void(const std::string& status)>;
    using DisplayListener = std::function<void(const std::string& event, const std::string& tag)>;

    virtual ~AdService() = default;
    virtual void Start(const std::string& accountId, const AdStartOptions& options) = 0;
    virtual void SetNetworkListener(NetworkListener listener) = 0;
    virtual void SetDisplayListener(AdFormat format, DisplayListener listener) = 0;   // an empty one unregisters

    virtual void Fetch(AdFormat format) = 0;                 // rewarded video or interstitial
    virtual bool IsAvailable(AdFormat format) = 0;
    virtual void Show(AdFormat format) = 0;                  // rewarded video or interstitial

    virtual void ShowBanner(const AdBannerOptions& options) = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
};

}  // namespace ts
