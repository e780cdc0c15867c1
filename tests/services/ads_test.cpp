// Advertising through GlobalHelper on a scripted service: set-up, pacing, the banner, rewarded
// videos and where their rewards go.
#include "support/services_fixture.h"

#include "content/statics.h"

#include "services/persisted_keys.h"

namespace ts::test {
namespace {

class AdsTest : public ServicesTest {
protected:
    // Boot alone is not enough for an interstitial: it is shown only after the network callback
    // has arrived, and then only with one in stock. This takes care of both, and stocks a video
    // too.
    void BootOnline() {
        Boot();
        ads->SendNetwork();
        ads->available[AdFormat::Interstitial] = true;
        ads->available[AdFormat::RewardedVideo] = true;
    }
    // One finished play as the result panel runs it: count, then the pacing rule.
    bool FinishPlay() {
        // Counting comes first because the rule judges the play just finished; showing resets the
        // counter, so asking after it would give another answer.
        GlobalHelper::CountPlay();
        const bool due = GlobalHelper::IsInterstitialDue();
        if (due) GlobalHelper::ShowInterstitial();
        ads->available[AdFormat::Interstitial] = true;   // the next one is fetched at once
        return due;
    }
    // Finishes plays until the total reaches the given number, starting from the current play
    // count: called with 11 after play 10 it runs just one. Returns the plays at which an
    // interstitial was due. The default -1 matches no play, so no video is shown.
    std::vector<int> PlaysAskingForAnInterstitial(int plays, int videoAfterPlay = -1) {
        std::vector<int> asked;
        for (int p = GlobalHelper::GetPlayCount() + 1; p <= plays; ++p) {
            if (FinishPlay()) asked.push_back(p);
            if (p == videoAfterPlay) {
                GlobalHelper::ShowRewardedVideo(0);
                ads->Send(AdFormat::RewardedVideo, "incentivized_result_complete");
            }
        }
        return asked;
    }
};

TEST_F(AdsTest, StartFetchesEverythingItselfAndParksTheBanner) {
    Boot();
    // The whole call list is compared, so order matters as well: the video and interstitial
    // listeners are in place before their fetches, and the banner is shown once and then hidden.
    const std::vector<std::string> expected = {
        "start " + DefaultBuildSettings().adPublisherId + " manual",
        "listen video", "fetch video", "listen interstitial", "fetch interstitial", "listen banner",
        "show banner bottom", "hide banner"};
    EXPECT_EQ(ads->calls, expected);
    // -1 stands for no play counted since start-up; the first CountPlay replaces it with a seed.
    EXPECT_EQ(GlobalHelper::playsSinceInterstitial, -1);
    EXPECT_TRUE(GlobalHelper::bannerHidden);
}

TEST_F(AdsTest, BannerOnTopWhenTheDesignerSaysSo) {
    // The flag has to be set while the scene is built, because the banner is already placed at
    // start-up and takes its side from it.
    engine().scenes.Register("TopBanner", [](World& w) { AddGlobalObjects(w).Get<GlobalHelper>()->bannerAtBottom = false; });
    Load("TopBanner");
    game().Frame();
    ads->SendNetwork();
    ads->Send(AdFormat::Banner, "loaded");
    GlobalHelper::ShowBanner();
    EXPECT_EQ(ads->Count("show banner top"), 2);   // parked at start, then shown
    EXPECT_EQ(ads->Count("show banner bottom"), 0);
}

TEST_F(AdsTest, AdvertisingOffDestroysTheBannerAndOnlyResetsThePacing) {
    engine().scenes.Register("NoAds", [](World& w) {
        AddGlobalObjects(w).Get<GlobalHelper>()->adsEnabled = false;
    });
    Load("NoAds");
    game().Frame();
    EXPECT_EQ(ads->Count("destroy banner"), 1);
    EXPECT_FALSE(ads->HasListener(AdFormat::RewardedVideo));
    EXPECT_FALSE(ads->HasListener(AdFormat::Interstitial));
    ads->SendNetwork();
    ads->available[AdFormat::Interstitial] = true;
    GlobalHelper::playsSinceInterstitial = 9;
    GlobalHelper::ShowInterstitial();
    EXPECT_EQ(GlobalHelper::playsSinceInterstitial, 0);
    EXPECT_EQ(ads->Count("show interstitial"), 0);
    // Network and a loaded banner are both supplied, so the switch alone is what keeps the banner
    // away.
    GlobalHelper::bannerLoaded = true;
    GlobalHelper::ShowBanner();
    EXPECT_EQ(ads->Count("show banner bottom"), 0);
}

TEST_F(AdsTest, InterstitialPacing) {
    struct Case { const char* name; int plays; int videoAfter; std::vector<int> asked; };
    // The counter is seeded at the first play with 1 mod 4 + 1 = 2 and grows by one a play. Play 7
    // is the first past the minimum of 6 plays; showing sets the counter to 0, and it is back at 4
    // on play 11. In the second row the video after play 9 also sets it to 0, so the next one is
    // due at play 13.
    const Case cases[] = {
        {"fresh install, plays 1-11", 11, -1, {7, 11}},
        {"a video completed after play 9", 13, 9, {7, 13}},
    };
    for (const Case& c : cases) {
        // Statics outlive a game, and saved plays left in the preferences would change the seed,
        // so both are cleared before BootOnline. The preferences come after Install so that the
        // new game's are the ones emptied.
        ResetGameStatics();
        Install(StartGame());
        prefs().DeleteAll();
        BootOnline();
        EXPECT_EQ(PlaysAskingForAnInterstitial(c.plays, c.videoAfter), c.asked) << c.name;
        EXPECT_EQ(prefs().GetInt(keys::kPlayTimes.name), c.plays) << c.name;
    }
}

TEST_F(AdsTest, TheSeventhPlayAsksWithACounterOfEight) {
    BootOnline();
    // After six plays the counter is already 7, enough by itself, so what holds the ad back here
    // is the play count.
    for (int p = 1; p <= 6; ++p) GlobalHelper::CountPlay();
    EXPECT_FALSE(GlobalHelper::IsInterstitialDue());   // 6 is not above 1.5 x 4
    GlobalHelper::CountPlay();
    EXPECT_EQ(GlobalHelper::playsSinceInterstitial, 8);
    EXPECT_TRUE(GlobalHelper::IsInterstitialDue());
}

TEST_F(AdsTest, RestartSeedsTheCounterFromTheSavedPlays) {
    BootOnline();
    EXPECT_EQ(PlaysAskingForAnInterstitial(9), std::vector<int>{7});
    // The play count has to be stored before the restart, since the new counter is worked out from
    // it.
    prefs().Flush();
    ResetGameStatics();   // the app is closed and opened again
    Install(StartGame());
    BootOnline();
    GlobalHelper::CountPlay();   // play 10: 10 mod 4 + 1
    EXPECT_EQ(GlobalHelper::playsSinceInterstitial, 3);
    // The seed of 3 becomes 4 at play 11, so the ad is due at the same play as without the
    // restart.
    EXPECT_EQ(PlaysAskingForAnInterstitial(11), std::vector<int>{11});
}

// No network and no stock both leave the counter at 5, so the wait isn't started over for an ad
// that was not shown; a real show resets it and fetches the next one.
TEST_F(AdsTest, InterstitialWaitsForTheServiceAndForAnAd) {
    Boot();
    GlobalHelper::playsSinceInterstitial = 5;
    ads->available[AdFormat::Interstitial] = true;
    GlobalHelper::ShowInterstitial();   // no network callback yet
    EXPECT_EQ(ads->Count("show interstitial"), 0);
    ads->SendNetwork();
    ads->available[AdFormat::Interstitial] = false;
    GlobalHelper::ShowInterstitial();   // nothing to show: the counter keeps growing
    EXPECT_EQ(GlobalHelper::playsSinceInterstitial, 5);
    ads->available[AdFormat::Interstitial] = true;
    const int fetches = ads->Count("fetch interstitial");
    GlobalHelper::ShowInterstitial();
    EXPECT_EQ(ads->Count("show interstitial"), 1);
    EXPECT_EQ(ads->Count("fetch interstitial"), fetches + 1);
    EXPECT_EQ(GlobalHelper::playsSinceInterstitial, 0);
}

// Hidden is what the game wants, loaded is what the service has. A hide is passed on as soon as
// the network is up, a show only once a banner is loaded as well.
TEST_F(AdsTest, BannerRules) {
    Boot();
    // Nothing loaded and no network yet: hiding does nothing, showing does nothing.
    const int hidesAtStart = ads->Count("hide banner");
    GlobalHelper::HideBanner();
    GlobalHelper::ShowBanner();
    EXPECT_EQ(ads->Count("hide banner"), hidesAtStart);
    // The one show counted here is the parking at start-up, not the call above.
    EXPECT_EQ(ads->Count("show banner bottom"), 1);
    // Network up, still not loaded: hiding reaches the service, showing still waits.
    ads->SendNetwork();
    GlobalHelper::HideBanner();
    GlobalHelper::ShowBanner();
    EXPECT_EQ(ads->Count("hide banner"), hidesAtStart + 1);
    EXPECT_EQ(ads->Count("show banner bottom"), 1);
    // Loaded while the game wants it hidden: it is hidden again at once.
    ads->Send(AdFormat::Banner, "loaded");
    EXPECT_TRUE(GlobalHelper::bannerLoaded);
    EXPECT_EQ(ads->Count("hide banner"), hidesAtStart + 2);
    GlobalHelper::ShowBanner();
    EXPECT_FALSE(GlobalHelper::bannerHidden);
    EXPECT_EQ(ads->Count("show banner bottom"), 2);
    ads->Send(AdFormat::Banner, "loaded");   // a reload while shown stays shown
    EXPECT_EQ(ads->Count("hide banner"), hidesAtStart + 2);
    GlobalHelper::HideBanner();
    EXPECT_TRUE(GlobalHelper::bannerHidden);
}

TEST_F(AdsTest, BannerAtAttemptStartAndEndByPlayCount) {
    BootOnline();
    ads->Send(AdFormat::Banner, "loaded");
    const auto& config = *VexaGlobalConfig::Instance;
    // The placement rules the play scene applies, driven over a range of play counts.
    struct Case { int plays; bool atStart, atEnd; };
    // The cases sit on both sides of the limits, which are exclusive: 15 plays give no banner at
    // the end and 16 do, 30 give none at the start and 31 do.
    for (const Case& c : {Case{1, false, false}, Case{15, false, false}, Case{16, false, true},
                          Case{30, false, true}, Case{31, true, true}}) {
        GlobalHelper::playCount = c.plays;
        // Anything but -1 lets the start rule depend on the play count alone.
        GlobalHelper::playsSinceInterstitial = 1;
        const bool start = GlobalHelper::playCount > config.bannerAfterPlaysAtStart && GlobalHelper::playsSinceInterstitial != -1;
        if (start) GlobalHelper::ShowBanner(); else GlobalHelper::HideBanner();
        EXPECT_EQ(!GlobalHelper::bannerHidden, c.atStart) << c.plays;
        // Back to hidden, or a banner left from the start rule would pass for one shown by the end
        // rule.
        GlobalHelper::HideBanner();
        if (GlobalHelper::GetPlayCount() > config.bannerAfterPlaysAtEnd) GlobalHelper::ShowBanner();
        EXPECT_EQ(!GlobalHelper::bannerHidden, c.atEnd) << c.plays;
    }
}

TEST_F(AdsTest, UnknownEventsDoNothing) {
    BootOnline();
    // With a video showing and the sound muted, an event wrongly taken for a result would clear
    // both flags.
    GlobalHelper::ShowRewardedVideo(0);
    for (const char* e : {"show", "hide", "click", "failed", "available", "fetched_failed", "error", ""}) {
        ads->Send(AdFormat::RewardedVideo, e);
        ads->Send(AdFormat::Interstitial, e);
        ads->Send(AdFormat::Banner, e);
    }
    EXPECT_TRUE(GlobalHelper::rewardedVideoShowing);
    EXPECT_TRUE(GlobalHelper::gameMuted);
    EXPECT_FALSE(GlobalHelper::bannerLoaded);
}

// --- Rewarded videos ---

struct Granted {
    // Tallies of what the route's callbacks were asked to do. Tests fill them by position, so the
    // order of the fields matters: {0, 0, 0, 1, 20} is one popup closed and 20 coins.
    int continued = 0, resultPanel = 0, hints = 0, popupsClosed = 0, coins = 0;
    bool operator==(const Granted&) const = default;
};

// Has no behaviour of its own: it gives the route an owner that can be destroyed.
struct SceneController : Component {};

class RewardTest : public AdsTest {
protected:
    // Call it after Load, because the controller is created in the current world. The route keeps
    // a Ref to it, through which a destroyed controller can be noticed; the callbacks only write
    // to got.
    void Route() {
        owner = &engine().world.Create("SceneController").Add<SceneController>();
        GlobalHelper::rewardRoute = {Ref<Component>(owner),
                                     [this] { ++got.continued; },
                                     [this] { ++got.resultPanel; },
                                     [this](int n) { got.hints += n; },
                                     [this] { ++got.popupsClosed; },
                                     [this](int n) { got.coins += n; }};
    }
    Component* owner = nullptr;
    Granted got;
};

TEST_F(RewardTest, RewardGoesWhereTheSceneAndKindSay) {
    struct Case { const char* scene; int kind; bool completed; Granted expected; };
    // The scene decides first, then the kind. In MainScene a finished kind 0 continues the play
    // and an unfinished one opens the result panel, while kind 2 gives a hint or nothing.
    // LevelScene and StickScene pay 20 coins and close the popup for a finished video. StoreScene
    // gives nothing.
    const Case cases[] = {
        {"MainScene", 0, true, {1, 0, 0, 0, 0}},
        {"MainScene", 0, false, {0, 1, 0, 0, 0}},
        {"MainScene", 2, true, {0, 0, 1, 0, 0}},
        {"MainScene", 2, false, {}},
        {"LevelScene", 0, true, {0, 0, 0, 1, 20}},
        {"StickScene", 2, true, {0, 0, 0, 1, 20}},
        {"StickScene", 0, false, {}},
        {"StoreScene", 0, true, {}},
    };
    BootOnline();
    for (const Case& c : cases) {
        Load(c.scene);
        Route();
        got = {};
        ads->available[AdFormat::RewardedVideo] = true;
        GlobalHelper::ShowRewardedVideo(c.kind);
        ads->Send(AdFormat::RewardedVideo, c.completed ? "incentivized_result_complete" : "incentivized_result_incomplete");
        EXPECT_EQ(got, c.expected) << c.scene << " kind " << c.kind << (c.completed ? " complete" : " incomplete");
        EXPECT_EQ(GlobalHelper::pendingRewardKind, c.kind);
    }
}

TEST_F(RewardTest, AudioIsMutedUntilTheResultAndTheNextVideoIsFetched) {
    BootOnline();
    Load("MainScene");
    Route();
    auto& music = engine().world.Create("Music").Add<AudioSource>();
    auto& alreadyMuted = engine().world.Create("Quiet").Add<AudioSource>();
    // Muted before the video, to show that the unmute touches only the sources the video itself
    // silenced.
    alreadyMuted.SetMute(true);
    const int fetches = ads->Count("fetch video");
    GlobalHelper::ShowRewardedVideo(0);
    EXPECT_TRUE(music.Mute());
    game().Seconds(3);
    EXPECT_TRUE(music.Mute());   // still playing the video
    ads->Send(AdFormat::RewardedVideo, "incentivized_result_incomplete");
    EXPECT_FALSE(music.Mute());
    EXPECT_TRUE(alreadyMuted.Mute());   // the player's own setting is left alone
    EXPECT_EQ(ads->Count("fetch video"), fetches + 1);

    // The interstitial's audio events mute and unmute in the same way.
    ads->Send(AdFormat::Interstitial, "audio_starting");
    EXPECT_TRUE(music.Mute());
    ads->Send(AdFormat::Interstitial, "audio_finished");
    EXPECT_FALSE(music.Mute());
}

TEST_F(RewardTest, ARouteToTheSoundManagerReplacesTheDefaultMute) {
    BootOnline();
    std::vector<bool> calls;
    // Once set, the handler receives one true at the show and one false at the result.
    GlobalHelper::muteHandler = [&](bool m) { calls.push_back(m); };
    GlobalHelper::ShowRewardedVideo(0);
    ads->Send(AdFormat::RewardedVideo, "incentivized_result_complete");
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST_F(RewardTest, NothingIsGrantedTwiceOrForAVideoNeverShown) {
    BootOnline();
    Load("LevelScene");
    Route();
    ads->Send(AdFormat::RewardedVideo, "incentivized_result_complete");   // no video was shown
    EXPECT_EQ(got, Granted{});
    GlobalHelper::ShowRewardedVideo(0);
    ads->Send(AdFormat::RewardedVideo, "incentivized_result_complete");
    // The first result ended the showing, so the repeat and the late incomplete find nothing to
    // settle: 20 coins, not 40.
    ads->Send(AdFormat::RewardedVideo, "incentivized_result_complete");
    ads->Send(AdFormat::RewardedVideo, "incentivized_result_incomplete");
    EXPECT_EQ(got, (Granted{0, 0, 0, 1, 20}));

    // A video asked for while none is available does nothing: no mute, no show.
    ads->available[AdFormat::RewardedVideo] = false;
    const int shows = ads->Count("show video");
    GlobalHelper::ShowRewardedVideo(0);
    EXPECT_FALSE(GlobalHelper::gameMuted);
    EXPECT_EQ(ads->Count("show video"), shows);
}

TEST_F(RewardTest, AResultAfterTheSceneChangedGrantsNothing) {
    BootOnline();
    Load("MainScene");
    Route();
    GlobalHelper::ShowRewardedVideo(0);
    Load("LevelScene");
    // The new route has a living owner, so it is the change of scene that blocks the reward, not a
    // dead route.
    Route();
    ads->Send(AdFormat::RewardedVideo, "incentivized_result_complete");
    EXPECT_EQ(got, Granted{});
    EXPECT_FALSE(GlobalHelper::gameMuted);   // but the sound comes back
    EXPECT_EQ(GlobalHelper::playsSinceInterstitial, 0);
}

TEST_F(RewardTest, ARouteWhoseSceneControllerDiedIsSkipped) {
    BootOnline();
    Load("MainScene");
    Route();
    // Only the controller goes; the route itself stays set, so the skip has to come from the check
    // on its owner.
    engine().world.Destroy(&owner->object());
    GlobalHelper::ShowRewardedVideo(0);
    ads->Send(AdFormat::RewardedVideo, "incentivized_result_complete");
    EXPECT_EQ(got, Granted{});
    // In a selection scene without a listening controller the coins still reach the balance.
    Load("StickScene");
    ads->available[AdFormat::RewardedVideo] = true;
    GlobalHelper::ShowRewardedVideo(0);
    ads->Send(AdFormat::RewardedVideo, "incentivized_result_complete");
    // Route was not called for this scene, so the 20 coins are paid straight into the balance and
    // not through a callback.
    EXPECT_EQ(GlobalHelper::GetCoins(), 20);
}

class DeveloperRewardTest : public ServicesTest {};

TEST_F(DeveloperRewardTest, VideosAreReadyAndCompleteAtOnce) {
    HeadlessOptions o;
    o.developerMode = true;
    // Developer mode is given to StartGame, so a game with that option has to be installed before
    // Boot.
    Install(StartGame(o));
    Boot();
    Load("LevelScene");
    // Ready although this test sent no network callback and put nothing in stock.
    EXPECT_TRUE(GlobalHelper::IsRewardedVideoReady());
    const int fetches = ads->Count("fetch video");
    GlobalHelper::ShowRewardedVideo(0);
    // Paid within the call itself, with no result event sent; the checks below show that neither a
    // show nor a fetch reached the service.
    EXPECT_EQ(GlobalHelper::GetCoins(), 20);
    EXPECT_FALSE(GlobalHelper::gameMuted);
    EXPECT_EQ(ads->Count("show video"), 0);
    EXPECT_EQ(ads->Count("fetch video"), fetches);
}

}  // namespace
}  // namespace ts::test
