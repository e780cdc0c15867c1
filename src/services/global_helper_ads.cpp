// GlobalHelper's advertising: the play counter and interstitial pacing, the banner, rewarded
// videos and where their rewards go. GlobalHelper is the only code that talks to the service.
#include "services/global_helper.h"

#include "platform/ads/ad_service.h"
#include "platform/ads/desktop_ads.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "services/build_settings.h"
#include "services/persisted_keys.h"
#include "services/scene_names.h"
#include "services/vexa_global_config.h"

namespace ts {

namespace {

constexpr std::string_view kMainScene = scene_names::kMain;
constexpr std::string_view kStickScene = scene_names::kStick;
constexpr std::string_view kLevelScene = scene_names::kLevel;

bool DeveloperMode() { return Engine::Exists() && Engine::Get().DeveloperMode(); }

std::unique_ptr<AdService> MakeAdService(const ServiceBackends& backends) {
    if (backends.makeAds) return backends.makeAds();
    DesktopAdSettings settings;
    settings.enabled = !backends.adsOff;
    return std::make_unique<DesktopAds>(settings);
}

}  // namespace

AdService* GlobalHelper::Ads() { return adService_.get(); }

// --- Set-up ---

void GlobalHelper::SetUpAdvertising() {
    // These two calls stand before the early return, so each start of the live object restarts the
    // cadence even when the service already exists.
    GetPlayCount();
    AdPacing::Unseed();
    if (adService_) return;   // listeners and the service are made once per process
    adService_ = MakeAdService(backends);
    AdService& ads = *adService_;
    // Set before Start so that events raised during it are counted. While the count is 0, neither
    // interstitials nor the banner are shown.
    ads.SetNetworkListener([](const std::string&) { ++adNetworkEvents; });
    ads.Start(adPublisherId.empty() ? DefaultBuildSettings().adPublisherId : adPublisherId, AdStartOptions{});
    if (adsEnabled) ads.SetDisplayListener(AdFormat::RewardedVideo, OnRewardedVideoEvent);
    ads.Fetch(AdFormat::RewardedVideo);
    // With advertising off, the banner is removed and no interstitial or banner listener is set.
    if (!adsEnabled) {
        ads.HideBanner();
        ads.DestroyBanner();
        return;
    }
    ads.SetDisplayListener(AdFormat::Interstitial, OnInterstitialEvent);
    if (interstitialEnabled) ads.Fetch(AdFormat::Interstitial);
    ads.SetDisplayListener(AdFormat::Banner, OnBannerEvent);
    if (!bannerEnabled) return;
    bannerOptions.position = bannerAtBottom ? kBannerBottom : kBannerTop;
    // The banner is requested now and hidden straight away: ShowBanner later works only once a
    // loaded event has set bannerLoaded.
    ads.ShowBanner(bannerOptions);
    bannerHidden = true;
    ads.HideBanner();
}

void GlobalHelper::OnRewardedVideoEvent(const std::string& event, const std::string&) {
    // Only these two events settle a video; others are ignored.
    if (event == ad_events::kVideoComplete) OnRewardedVideoResult(true);
    else if (event == ad_events::kVideoIncomplete) OnRewardedVideoResult(false);
}

void GlobalHelper::OnInterstitialEvent(const std::string& event, const std::string&) {
    if (event == ad_events::kAudioStarting) SetGameMuted(true);
    else if (event == ad_events::kAudioFinished) SetGameMuted(false);
}

void GlobalHelper::OnBannerEvent(const std::string& event, const std::string&) {
    if (event != ad_events::kLoaded) return;
    bannerLoaded = true;
    // Loading can finish after the banner was hidden, so it is hidden again here.
    if (bannerHidden && adService_) adService_->HideBanner();
}

// --- Play counter and interstitials ---

void GlobalHelper::CountPlay() { AdPacing::CountPlay(Current().seedCounter); }

void GlobalHelper::ShowInterstitial() {
    const Switches on = Current();
    if (!on.interstitial || !on.ads) {
        AdPacing::InterstitialShown();   // switched off: the cadence never comes due
        return;
    }
    // Nothing was shown, so the cadence is left as it is instead of starting again.
    if (adNetworkEvents == 0 || !adService_ || !adService_->IsAvailable(AdFormat::Interstitial)) return;
    adService_->Show(AdFormat::Interstitial);
    // Requests the next one right away, so that it can be ready when the cadence comes round.
    adService_->Fetch(AdFormat::Interstitial);
    AdPacing::InterstitialShown();
}

// --- Banner ---

void GlobalHelper::ShowBanner() {
    const Switches on = Current();
    // If any condition fails, bannerHidden keeps its value and the banner stays as it was.
    if (!bannerLoaded || adNetworkEvents <= 0 || !on.ads || !on.banner || !adService_) return;
    bannerHidden = false;
    adService_->ShowBanner(bannerOptions);
}

void GlobalHelper::HideBanner() {
    if (!adService_) return;
    const Switches on = Current();
    // A loaded banner is hidden whatever the switches say. One still loading is marked hidden when
    // the network has answered and both switches are on, so OnBannerEvent keeps it out of sight.
    if (bannerLoaded) {
        bannerHidden = true;
        adService_->HideBanner();
    } else if (adNetworkEvents > 0 && on.ads && on.banner) {
        bannerHidden = true;
        adService_->HideBanner();
    }
}

// --- Rewarded videos ---

bool GlobalHelper::IsRewardedVideoReady() {
    // Developer mode needs no service, because ShowRewardedVideo then reports completion without a
    // video.
    if (DeveloperMode()) return true;
    return adService_ && adService_->IsAvailable(AdFormat::RewardedVideo);
}

void GlobalHelper::ShowRewardedVideo(int rewardKind) {
    if (!IsRewardedVideoReady()) return;
    // Mute, kind, flag and scene must be set before the video is shown: the result can arrive
    // inside the call, as it does in developer mode, and OnRewardedVideoResult ignores a result
    // while the flag is false.
    SetGameMuted(true);
    pendingRewardKind = rewardKind;
    rewardedVideoShowing = true;
    videoScene_ = Engine::Get().scenes.ActiveName();
    if (DeveloperMode()) {
        OnRewardedVideoResult(true);
    } else if (adService_ && adService_->IsAvailable(AdFormat::RewardedVideo)) {
        adService_->Show(AdFormat::RewardedVideo);
    }
    Log::Debug("Ad Show Video");
}

void GlobalHelper::OnRewardedVideoResult(bool completed) {
    // One result per shown video: a repeated or stray event must not pay twice.
    if (!rewardedVideoShowing) return;
    // Cleared before the reward is granted, so a second event during the grant pays nothing, and a
    // new video started by a reward call keeps its own flag.
    rewardedVideoShowing = false;
    SetGameMuted(false);
    if (completed) AdPacing::InterstitialShown();   // a watched video counts as an interstitial
    GrantReward(completed);
    // Fetches the next video after an abandoned one too.
    if (!DeveloperMode() && adService_) adService_->Fetch(AdFormat::RewardedVideo);
}

void GlobalHelper::GrantReward(bool completed) {
    const std::string& scene = Engine::Get().scenes.ActiveName();
    if (scene != videoScene_) return;   // the scene the video was for is gone: nothing to continue or pay
    const RewardRoute& route = rewardRoute;
    // False once the controller that filled in the route is gone; its calls must not run then.
    const bool routed = static_cast<bool>(route.owner);
    const VexaGlobalConfig& config = VexaGlobalConfig::Current();
    if (scene == kMainScene) {
        if (!routed) return;
        // Kind 0 acts on both outcomes, continuing or opening the result panel. Kind 2 pays hints
        // only for a completed video, and other kinds do nothing in this scene.
        if (pendingRewardKind == 0) {
            if (completed && route.continueAttempt) route.continueAttempt();
            if (!completed && route.openResultPanel) route.openResultPanel();
        } else if (pendingRewardKind == 2 && completed && route.addHints) {
            route.addHints(config.hintsPerReward);
        }
    } else if ((scene == kStickScene || scene == kLevelScene) && completed) {
        if (routed && route.hidePopup) route.hidePopup();
        // Coins go through exactly one path, the controller's or the wallet's, so they are not
        // paid twice. The reward kind plays no part in these scenes.
        if (routed && route.addCoins) route.addCoins(config.videoRewardCoins);
        else AddCoins(config.videoRewardCoins);   // no scene controller listening: keep the coins anyway
    }
}

// --- The game's audio while an ad plays ---

void GlobalHelper::SetGameMuted(bool muted) {
    gameMuted = muted;
    // An installed handler takes over completely; the per-source list below is then not used.
    if (muteHandler) {
        muteHandler(muted);
        return;
    }
    if (!Engine::Exists()) return;
    if (muted) {
        Engine::Get().world.Each<AudioSource>([](AudioSource& source) {
            // Sources that were already silent are not recorded, so they stay silent after the ad.
            // For the same reason a repeated mute adds no source twice.
            if (source.Mute()) return;
            source.SetMute(true);
            mutedByAds_.emplace_back(&source);
        });
    } else {
        // A source may have been destroyed during the ad, so each reference is tested before use.
        for (const auto& source : mutedByAds_)
            if (source) source->SetMute(false);
        mutedByAds_.clear();
    }
}

}  // namespace ts
