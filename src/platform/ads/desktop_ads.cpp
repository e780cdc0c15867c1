// The desktop's advertising stand-in: banners, interstitials and rewarded videos of our own.
#include "platform/ads/desktop_ads.h"

#include "build_settings/palette.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui_builder.h"

#include <fmt/format.h>

#include <cmath>

namespace ts {

namespace {

constexpr Color kCardColor = Color::Hex(palette::kAdCard);
constexpr Color kAccent = Color::Hex(palette::kGold);
constexpr Color kButtonColor = Color::Hex(palette::kAdButton);

Object& KeptCanvas(World& world, const char* name, int sortOrder) {
    Object& root = ui::MakeCanvas(world, name, sortOrder);
    world.KeepOnLoad(root);   // an ad stays up across a scene change, as a real overlay does
    return root;
}

const char* FormatTag(AdFormat f) {
    return f == AdFormat::RewardedVideo ? "rewarded" : f == AdFormat::Interstitial ? "interstitial" : "banner";
}

}  // namespace

void DesktopAdsDriver::Update() {
    // The destructor of DesktopAds clears this pointer, as the driver object can outlive it.
    if (ads) ads->Tick(Engine::Get().time.Delta());
}

// Setting the lowest bit makes the state odd, so seeds 2 and 3 give the same sequence.
DesktopAds::DesktopAds(DesktopAdSettings settings) : settings_(settings), rng_(settings.seed | 1) {}

DesktopAds::~DesktopAds() {
    // The engine may already be gone (its objects with it); only unhook a driver that still lives.
    if (!Engine::Exists()) return;
    if (Object* d = driver_.get())
        if (auto* c = d->Get<DesktopAdsDriver>()) c->ads = nullptr;
}

void DesktopAds::EnsureDriver() {
    // Start, Fetch and ShowBanner all come through here; a second living driver would call Tick
    // twice a frame and run every timer at double speed.
    if (driver_) return;
    World& world = Engine::Get().world;
    Object& o = world.Create("DesktopAds");
    o.Add<DesktopAdsDriver>().ads = this;
    world.KeepOnLoad(o);
    driver_ = Ref<Object>(&o);
}

void DesktopAds::Start(const std::string& accountId, const AdStartOptions&) {
    // While disabled, started_ stays false: fetches, banners and Tick do nothing, and Show answers
    // with fetched_failed. A repeated Start does not restart the network timer.
    if (!settings_.enabled || started_) return;
    account_ = accountId;
    started_ = true;
    networkTimer_ = settings_.networkDelay;
    EnsureDriver();
}

bool DesktopAds::Fill() {
    // A linear congruential step; the product is meant to wrap around in unsigned arithmetic.
    rng_ = rng_ * 6364136223846793005ull + 1442695040888963407ull;
    // The top 53 bits fit a double exactly and give 0 <= u < 1, so a fillRate of 1 always fills
    // and 0 never does.
    const double u = static_cast<double>(rng_ >> 11) / static_cast<double>(1ull << 53);
    return u < settings_.fillRate;
}

void DesktopAds::Send(AdFormat format, const std::string& event) {
    auto it = display_.find(format);
    if (it == display_.end() || !it->second) return;
    // The call runs on a copy, so a listener that registers another in its place is not destroyed
    // while it is still running.
    const DisplayListener listener = it->second;
    listener(event, FormatTag(format));
}

void DesktopAds::Fetch(AdFormat format) {
    if (!started_ || format == AdFormat::Banner) return;
    Slot& s = slots_[format];
    // A repeated call neither restarts a running fetch nor replaces an ad that is ready.
    if (s.available || s.fetching) return;
    s.fetching = true;
    s.timer = settings_.fetchDelay;
    EnsureDriver();
}

bool DesktopAds::IsAvailable(AdFormat format) {
    auto it = slots_.find(format);
    return started_ && it != slots_.end() && it->second.available;
}

void DesktopAds::Show(AdFormat format) {
    // Only one card can be open at a time. A refusal leaves a ready ad available for a later Show.
    if (format == AdFormat::Banner || !IsAvailable(format) || card_) {
        Send(format, ad_events::kFetchedFailed);
        return;
    }
    // One showing uses the ad up; the format has to be fetched again before the next.
    slots_[format].available = false;
    OpenCard(format);
    Send(format, ad_events::kShow);
    if (format == AdFormat::Interstitial) Send(format, ad_events::kAudioStarting);
}

void DesktopAds::Tick(float dt) {
    if (!started_) return;
    // Once the timer falls below 0 the first test fails, so the status goes out at most once. It
    // is not sent later if no listener was set at that moment.
    if (networkTimer_ >= 0 && (networkTimer_ -= dt) < 0 && network_) network_("connected");
    for (auto& [format, s] : slots_) {
        if (!s.fetching || (s.timer -= dt) > 0) continue;
        // Both flags are settled before the event goes out, so a listener can call Fetch from a
        // failure and start the next try.
        s.fetching = false;
        s.available = Fill();
        Send(format, s.available ? ad_events::kAvailable : ad_events::kFetchedFailed);
    }
    if (bannerLoading_ && (bannerTimer_ -= dt) <= 0) {
        bannerLoading_ = false;
        // Must be set before PlaceBanner, which returns at once for a banner that is not loaded. A
        // banner hidden while loading still reports loaded but stays hidden.
        bannerLoaded_ = true;
        PlaceBanner();
        Send(AdFormat::Banner, ad_events::kLoaded);
    }
    if (card_) {
        cardTime_ += dt;
        UpdateCard();
    }
}

// --- Cards ---

void DesktopAds::OpenCard(AdFormat format) {
    using namespace ui;
    World& world = Engine::Get().world;
    Object& root = KeptCanvas(world, "AdCard", settings_.sortOrder);
    AddImage(Node(world, &root, "Background", ui::Fill()), kCardColor, nullptr, true);   // takes every tap meant for the game beneath
    MakeText(world, &root, "Title", Band(0.5f, 220, 120, 40), Words("^ad_title"), 72, kAccent).bold = true;
    const char* sub = format == AdFormat::RewardedVideo ? "^ad_reward_hint" : "^ad_sponsor";
    MakeText(world, &root, "Subtitle", Band(0.5f, 110, 80, 40), Words(sub), 36);
    cardCounter_ = Ref<Text>(&MakeText(world, &root, "Countdown", At({0.5f, 0.5f}, {0, -40}, {300, 160}), "", 110));
    Button& b = MakeTextButton(world, &root, "Button", At({0.5f, 0.5f}, {0, -260}, {420, 110}), kButtonColor, "", 44, 55);
    // Both handlers check the card's state themselves, so a tap at the wrong moment has no effect.
    b.onClick = format == AdFormat::RewardedVideo ? std::function<void()>([this] { Skip(); })
                                                  : std::function<void()>([this] { CloseInterstitial(); });
    cardButton_ = Ref<Button>(&b);
    cardButtonLabel_ = Ref<Text>(b.object().FindChild("Text")->Get<Text>());

    card_ = Ref<Object>(&root);
    cardFormat_ = format;
    cardTime_ = 0;
    // No countdown value equals -1: the seconds left are at least 1 and the closable state is -2.
    // The first UpdateCard therefore always writes the words.
    cardShownSeconds_ = -1;
    // Fills the counter and the button label, both created empty, without waiting for the next
    // Tick.
    UpdateCard();
}

void DesktopAds::UpdateCard() {
    if (cardFormat_ == AdFormat::RewardedVideo) {
        if (cardTime_ >= settings_.videoSeconds) {
            CloseCard(ad_events::kVideoComplete);
            return;
        }
        // Rounded up, so 4.8 s left reads 5 and the last second reads 1; 0 is never shown.
        const int left = static_cast<int>(std::ceil(settings_.videoSeconds - cardTime_));
        if (left == cardShownSeconds_) return;   // the words change once a second, not every frame
        cardShownSeconds_ = left;
        if (cardCounter_) cardCounter_->SetText(fmt::format("{}", left));
        if (cardButtonLabel_) cardButtonLabel_->SetText(Words("^ad_skip"));
        return;
    }
    const bool closable = cardTime_ >= settings_.interstitialCloseAfter;
    // -2 marks the closable state, so the button is enabled and relabelled once and later frames
    // return early.
    const int left = closable ? -2 : static_cast<int>(std::ceil(settings_.interstitialCloseAfter - cardTime_));
    if (left == cardShownSeconds_) return;
    cardShownSeconds_ = left;
    const std::string seconds = fmt::format("{}", left);
    if (cardCounter_) cardCounter_->SetText(closable ? "" : seconds);
    if (cardButton_) cardButton_->interactable = closable;
    if (cardButtonLabel_) cardButtonLabel_->SetText(closable ? Words("^ad_close") : Words("^ad_close_in", {seconds}));
}

std::string DesktopAds::Words(const std::string& key, const std::vector<std::string>& args) const {
    // Without a text function the key itself is shown.
    return settings_.text ? settings_.text(key, args) : key;
}

void DesktopAds::CloseCard(const char* result) {
    // Kept in a local because a listener may call Show from one of the events below and overwrite
    // cardFormat_, while the remaining events still belong to this card.
    const AdFormat format = cardFormat_;
    if (Object* c = card_.get()) c->world().Destroy(c);
    // Emptied before the events, since Show refuses while card_ is set. The result goes first,
    // then the end of audio for an interstitial, and hide last.
    card_.reset();
    if (result) Send(format, result);
    if (format == AdFormat::Interstitial) Send(format, ad_events::kAudioFinished);
    Send(format, ad_events::kHide);
}

void DesktopAds::Skip() {
    // A tap that comes after the video has closed finds no card, so no second result is sent.
    if (card_ && cardFormat_ == AdFormat::RewardedVideo) CloseCard(ad_events::kVideoIncomplete);
}

void DesktopAds::CloseInterstitial() {
    if (card_ && cardFormat_ == AdFormat::Interstitial && cardTime_ >= settings_.interstitialCloseAfter)
        CloseCard(nullptr);
}

// --- Banner ---

void DesktopAds::ShowBanner(const AdBannerOptions& options) {
    if (!started_) return;
    // Any position other than "top" counts as the bottom.
    bannerPosition_ = options.position == kBannerTop ? kBannerTop : kBannerBottom;
    bannerWanted_ = true;
    // Loading happens once; a banner that was only hidden comes back at once, without another
    // delay or loaded event.
    if (!bannerLoaded_ && !bannerLoading_) {
        bannerLoading_ = true;
        bannerTimer_ = settings_.bannerLoadDelay;
        EnsureDriver();
    }
    PlaceBanner();
}

void DesktopAds::HideBanner() {
    // Only the wish is withdrawn: a load under way continues and a loaded banner is kept for the
    // next ShowBanner.
    bannerWanted_ = false;
    PlaceBanner();
}

void DesktopAds::DestroyBanner() {
    // Also cancels a load under way, so the next ShowBanner waits for the full delay again.
    bannerWanted_ = bannerLoading_ = bannerLoaded_ = false;
    if (Object* b = banner_.get()) b->world().Destroy(b);
    banner_.reset();
}

bool DesktopAds::BannerVisible() const {
    const Object* b = banner_.get();
    return b && b->ActiveSelf();
}

void DesktopAds::PlaceBanner() {
    if (!bannerLoaded_ || !Engine::Exists()) return;
    if (!banner_) {
        World& world = Engine::Get().world;
        // One below the card's order, so an open ad card covers the banner.
        Object& root = KeptCanvas(world, "AdBanner", settings_.sortOrder - 1);
        Object& strip = ui::Node(world, &root, "Strip", ui::Band(0, 0, 110));
        ui::AddImage(strip, kButtonColor, nullptr, true);
        ui::MakeText(world, &strip, "Text", ui::Fill(), "", 40, kAccent);
        banner_ = Ref<Object>(&root);
    }
    Object& root = *banner_;
    // The strip outlives language changes: its word is written again whenever it is placed.
    if (Object* label = root.FindChild("Strip/Text"))
        if (Text* t = label->Get<Text>(); t && bannerWanted_) t->SetText(Words("^ad_title"));
    if (Object* strip = root.FindChild("Strip")) {
        auto* r = strip->rect();
        const bool top = bannerPosition_ == kBannerTop;
        // Both anchors lie on the same edge and span the full width. The pivot is on that edge
        // too, so the strip reaches inward from it: at the top, anchors and pivot all have y = 1.
        r->SetAnchors({0, top ? 1.f : 0.f}, {1, top ? 1.f : 0.f});
        r->pivot = {0.5f, top ? 1.f : 0.f};
    }
    // Placement and visibility are settled together, which is why HideBanner needs only to clear
    // bannerWanted_ and call this method.
    root.SetActive(bannerWanted_);
}

}  // namespace ts
