// The desktop stand-in for the advertising service, on its own and under GlobalHelper.
#include "support/services_fixture.h"

#include "services/localization_service.h"

#include "platform/ads/desktop_ads.h"

namespace ts::test {
namespace {

class DesktopAdsTest : public ServicesTest {
protected:
    // The factory is cleared after the base class's SetUp, so one set during that step does not
    // stay in place.
    void SetUp() override {
        ServicesTest::SetUp();
        GlobalHelper::backends.makeAds = nullptr;   // the real stand-in
    }
    DesktopAds& Ads() { return *static_cast<DesktopAds*>(GlobalHelper::Ads()); }
    static std::string Label(Object* card, const char* path) {
        Object* o = card ? card->FindChild(path) : nullptr;
        Text* t = o ? o->Get<Text>() : nullptr;
        return t ? t->GetText() : "<none>";
    }
    // A stand-in of our own, with listeners that log "format:event".
    std::unique_ptr<DesktopAds> Standalone(DesktopAdSettings s = {}) {
        if (!s.text)   // its words in the game's language, as the game's own stand-in has them
            s.text = [](const std::string& key, const std::vector<std::string>& args) { return LocalizationService::Lookup(key, args); };
        auto a = std::make_unique<DesktopAds>(s);
        a->SetNetworkListener([this](const std::string& status) { events.push_back("network:" + status); });
        for (AdFormat f : {AdFormat::RewardedVideo, AdFormat::Interstitial, AdFormat::Banner})
            a->SetDisplayListener(f, [this, f](const std::string& e, const std::string&) {
                events.push_back(std::string(AdFormatName(f)) + ":" + e);
            });
        a->Start("acct", {});
        return a;
    }
    std::vector<std::string> events;
};

// Follows one video from fetch to reward: coins come at the end of the five seconds, the sound
// returns with the closing, and the next video is fetched without being asked for.
TEST_F(DesktopAdsTest, ARewardedVideoPlaysToTheEndAndPays) {
    Boot();
    Load("LevelScene");
    EXPECT_EQ(Ads().AccountId(), DefaultBuildSettings().adPublisherId);
    EXPECT_FALSE(GlobalHelper::IsRewardedVideoReady());   // fetched at start, not there yet
    game().Seconds(1.5f);
    EXPECT_GT(GlobalHelper::adNetworkEvents, 0);
    ASSERT_TRUE(GlobalHelper::IsRewardedVideoReady());

    GlobalHelper::ShowRewardedVideo(0);
    Object* card = Ads().Card();
    ASSERT_TRUE(card);
    EXPECT_GT(card->Get<Canvas>()->sortOrder, 20000);   // above every window of the game
    EXPECT_EQ(Label(card, "Title"), "Advertisement");
    EXPECT_EQ(Label(card, "Countdown"), "5");
    EXPECT_EQ(Label(card, "Button/Text"), "Skip");
    EXPECT_TRUE(GlobalHelper::gameMuted);
    game().Seconds(2.5f);
    // 2.5 of the 5 seconds are left, so the label is not cut down to 2.
    EXPECT_EQ(Label(card, "Countdown"), "3");
    EXPECT_EQ(GlobalHelper::GetCoins(), 0);
    // 2.5 + 2.6 = 5.1 seconds, just past the end of the video.
    game().Seconds(2.6f);
    EXPECT_FALSE(Ads().Card());
    EXPECT_EQ(GlobalHelper::GetCoins(), 20);
    EXPECT_FALSE(GlobalHelper::gameMuted);
    EXPECT_FALSE(GlobalHelper::IsRewardedVideoReady());   // the next one is on its way
    game().Seconds(1.1f);
    EXPECT_TRUE(GlobalHelper::IsRewardedVideoReady());
}

// The tap comes right after the card opens, so skipping has to work without a wait. It must also
// give the sound back, though it pays nothing.
TEST_F(DesktopAdsTest, SkippingTheVideoPaysNothing) {
    Boot();
    Load("StickScene");
    game().Seconds(1.5f);
    GlobalHelper::ShowRewardedVideo(0);
    Object* card = Ads().Card();
    ASSERT_TRUE(card);
    // The player taps the skip button where it is drawn.
    const Rect r = card->FindChild("Button")->rect()->CanvasRect();
    // Tapping the drawn position, instead of calling the button, also tests the card's layout and
    // that input reaches it.
    game().Tap(r.Center());
    EXPECT_FALSE(Ads().Card());
    EXPECT_EQ(GlobalHelper::GetCoins(), 0);
    EXPECT_FALSE(GlobalHelper::gameMuted);
}

TEST_F(DesktopAdsTest, InterstitialClosesOnlyAfterTwoSecondsWithItsAudioEvents) {
    auto ads = Standalone();
    ads->Fetch(AdFormat::Interstitial);
    game().Seconds(1.2f);
    ASSERT_TRUE(ads->IsAvailable(AdFormat::Interstitial));
    // Drops what starting and fetching logged, so the comparison below sees the events of Show
    // alone.
    events.clear();
    ads->Show(AdFormat::Interstitial);
    EXPECT_EQ(events, (std::vector<std::string>{"interstitial:show", "interstitial:audio_starting"}));
    ads->CloseInterstitial();   // too early
    EXPECT_TRUE(ads->Card());
    // One second in, the button is still locked; the next 1.1 seconds bring it to 2.1, past the
    // two-second limit.
    game().Seconds(1.f);
    EXPECT_FALSE(ads->Card()->FindChild("Button")->Get<Button>()->interactable);
    game().Seconds(1.1f);
    ASSERT_TRUE(ads->Card()->FindChild("Button")->Get<Button>()->interactable);
    EXPECT_EQ(Label(ads->Card(), "Button/Text"), "Close");
    ads->CloseInterstitial();
    EXPECT_FALSE(ads->Card());
    EXPECT_EQ(events.back(), "interstitial:hide");
    // The audio has to be reported finished before the hide event.
    EXPECT_EQ(events[events.size() - 2], "interstitial:audio_finished");
    EXPECT_FALSE(ads->IsAvailable(AdFormat::Interstitial));
}

TEST_F(DesktopAdsTest, NetworkCallbackAndBannerLoadComeAMomentAfterStart) {
    auto ads = Standalone();
    EXPECT_TRUE(events.empty());   // nothing before the first frame
    // Asked for before the first frame, the banner is still delivered, after the network event.
    // The exact comparison below checks that order and that neither event comes twice.
    ads->ShowBanner({"top"});
    game().Seconds(1.2f);
    EXPECT_EQ(events, (std::vector<std::string>{"network:connected", "banner:loaded"}));
    ASSERT_TRUE(ads->BannerStrip());
    EXPECT_TRUE(ads->BannerVisible());
    // Canvas y grows upwards: a strip at the top ends at the canvas height, and one at the bottom
    // starts at 0.
    const Rect strip = ads->BannerStrip()->FindChild("Strip")->rect()->CanvasRect();
    EXPECT_NEAR(strip.y + strip.height, engine().screen.CanvasHeight(), 1e-3);   // at the top edge
    ads->HideBanner();
    EXPECT_FALSE(ads->BannerVisible());
    // No time passes before the next check, so a loaded banner has to move and reappear at once.
    ads->ShowBanner({"bottom"});
    EXPECT_NEAR(ads->BannerStrip()->FindChild("Strip")->rect()->CanvasRect().y, 0, 1e-3);
    ads->DestroyBanner();
    // Destruction is checked after one more frame, unlike hiding, which shows immediately.
    game().Frame();
    EXPECT_FALSE(ads->BannerStrip());
}

TEST_F(DesktopAdsTest, FillRateAndTheOffSwitch) {
    DesktopAdSettings none;
    // At a fill rate of 0 the fetch must fail, and say so with an event.
    none.fillRate = 0;
    auto empty = Standalone(none);
    empty->Fetch(AdFormat::RewardedVideo);
    game().Seconds(1.2f);
    EXPECT_FALSE(empty->IsAvailable(AdFormat::RewardedVideo));
    EXPECT_EQ(events.back(), "video:fetched_failed");
    empty->Show(AdFormat::RewardedVideo);   // shown while none is there: no card
    EXPECT_FALSE(empty->Card());

    events.clear();
    DesktopAdSettings off;
    off.enabled = false;
    auto disabled = Standalone(off);
    disabled->Fetch(AdFormat::RewardedVideo);
    disabled->ShowBanner({});
    game().Seconds(2);
    EXPECT_FALSE(disabled->Started());
    EXPECT_FALSE(disabled->IsAvailable(AdFormat::RewardedVideo));
    EXPECT_FALSE(disabled->BannerStrip());
    EXPECT_TRUE(events.empty());
}

TEST_F(DesktopAdsTest, CardsSurviveASceneChange) {
    Boot();
    game().Seconds(1.5f);
    Load("MainScene");
    GlobalHelper::ShowRewardedVideo(0);
    // The scene changes while the video is playing, so both the card and its countdown must
    // outlive the scene that opened them.
    Load("StoreScene");
    ASSERT_TRUE(Ads().Card());
    // Longer than the full five seconds, so the video ends by itself in the new scene and the
    // sound must come back there.
    game().Seconds(5.5f);
    EXPECT_FALSE(Ads().Card());
    EXPECT_FALSE(GlobalHelper::gameMuted);
    EXPECT_EQ(GlobalHelper::GetCoins(), 0);   // the continue it was for is gone
}

}  // namespace
}  // namespace ts::test
