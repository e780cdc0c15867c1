#pragma once
// The advertising service on the desktop: our own stand-in that behaves like a real SDK, so every
// rewarded flow of the game can be played. It reports a network callback a moment after start,
// makes a fetched format available a moment later (or fails it, by the fill rate), and shows
// its ads as engine UI on top of the game: a rewarded video card with a countdown and a skip
// button, an interstitial card that can be closed after a while, and a banner strip.
#include "platform/ads/ad_service.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ts {

class Text;
class Button;

struct DesktopAdSettings {
    bool enabled = true;                 // false: no advertising at all (never available, no callbacks)
    float fillRate = 1.f;                // share of fetches that end with an ad
    float networkDelay = 0.3f;           // start -> first network callback, seconds
    float fetchDelay = 1.f;              // fetch -> available
    float bannerLoadDelay = 1.f;         // first banner show -> "loaded"
    float videoSeconds = 5.f;            // rewarded video length
    float interstitialCloseAfter = 2.f;  // the interstitial's close button waits this long
    uint64_t seed = 0x5EEDADu;           // the fill draws (apart from the game's random)
    int sortOrder = 30000;               // canvases of the cards, above everything of the game
    // The cards' words: a "^" key and its arguments in, the player's language out. Without one
    // the keys themselves show.
    std::function<std::string(const std::string& key, const std::vector<std::string>& args)> text;
};

class DesktopAds;

// Advances the stand-in once per frame; lives on a kept object of its own.
class DesktopAdsDriver : public Component {
public:
    DesktopAds* ads = nullptr;
    void Update() override;
};

class DesktopAds : public AdService {
public:
    explicit DesktopAds(DesktopAdSettings settings = {});
    ~DesktopAds() override;

    void Start(const std::string& accountId, const AdStartOptions& options) override;
    void SetNetworkListener(NetworkListener listener) override { network_ = std::move(listener); }
    void SetDisplayListener(AdFormat format, DisplayListener listener) override { display_[format] = std::move(listener); }
    void Fetch(AdFormat format) override;
    bool IsAvailable(AdFormat format) override;
    void Show(AdFormat format) override;
    void ShowBanner(const AdBannerOptions& options) override;
    void HideBanner() override;
    void DestroyBanner() override;

    void Tick(float seconds);            // timers, countdowns, pending events
    void Skip();                         // the rewarded card's skip button
    void CloseInterstitial();            // the interstitial card's close button (once allowed)

    // What a test or the window can see.
    const DesktopAdSettings& Settings() const { return settings_; }
    bool Started() const { return started_; }
    Object* Card() const { return card_.get(); }          // the open rewarded or interstitial card
    Object* BannerStrip() const { return banner_.get(); }
    bool BannerVisible() const;
    const std::string& AccountId() const { return account_; }

private:
    struct Slot { bool fetching = false, available = false; float timer = 0; };
    void EnsureDriver();
    void Send(AdFormat format, const std::string& event);
    bool Fill();
    void OpenCard(AdFormat format);
    void CloseCard(const char* result);
    void UpdateCard();
    void PlaceBanner();
    std::string Words(const std::string& key, const std::vector<std::string>& args = {}) const;

    DesktopAdSettings settings_;
    NetworkListener network_;
    std::map<AdFormat, DisplayListener> display_;
    std::map<AdFormat, Slot> slots_;
    std::string account_;
    bool started_ = false;
    float networkTimer_ = -1;            // counting down to the first network callback
    uint64_t rng_;

    Ref<Object> driver_;
    Ref<Object> card_;
    Ref<Text> cardCounter_;
    Ref<Button> cardButton_;
    Ref<Text> cardButtonLabel_;
    AdFormat cardFormat_ = AdFormat::RewardedVideo;
    float cardTime_ = 0;
    int cardShownSeconds_ = -1;          // the countdown last written (-2: the closable state)

    Ref<Object> banner_;
    std::string bannerPosition_ = kBannerBottom;
    bool bannerWanted_ = false, bannerLoading_ = false, bannerLoaded_ = false;
    float bannerTimer_ = 0;
};

}  // namespace ts
