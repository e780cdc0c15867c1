// The continue offer: its two buttons by what is available, the countdown, and where each
// choice leads.
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "support/main_scene_fixture.h"
#include "platform/ads/scripted_ads.h"
#include "menus/btn_manager.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "services/persisted_keys.h"
#include "platform/store/key_value_store.h"

namespace ts::test {

namespace {

class ContinueOfferTest : public MainSceneTest {
protected:
    void BeforeStart() override { SaveVeteran(6, coins); }
    // An attempt that ends with a score that allows a continue; true when the offer opened.
    bool CrashIntoOffer() {
        StartAttemptAndTap();
        CrashWithScore(6);
        RunUntil([&] { return PanelShown(3) || PanelShown(4); }, 3);
        return PanelShown(3);
    }
    Object& Primary() { return *main().adCountdownImage->object().Parent(); }
    Object& Secondary() { return *main().coinCountdownImage->object().Parent(); }
    static std::string SpriteOf(Object& button) { return button.FindChild("Image")->Get<Image>()->sprite->name; }
    int coins = 40;
};

TEST_F(ContinueOfferTest, WithAVideoAndCoinsBothButtonsOfferTheirWay) {
    SetVideoReady(true);
    ASSERT_TRUE(CrashIntoOffer());
    EXPECT_TRUE(PanelShown(2));
    EXPECT_EQ(Primary().Get<BtnManager>()->actionId, 21);
    EXPECT_EQ(SpriteOf(Primary()), "Btn_WatchAd0");
    EXPECT_EQ(Secondary().Get<BtnManager>()->actionId, 22);
    EXPECT_EQ(SpriteOf(Secondary()), "Btn_CoinContinue");
    EXPECT_TRUE(Secondary().Get<Button>()->interactable);
    EXPECT_NEAR(main().adCountdownImage->fillAmount, 1, 0.01f);   // the frame it opened
    game().Seconds(2.5f);
    EXPECT_NEAR(main().adCountdownImage->fillAmount, 0.5f, 0.05f);

    ASSERT_TRUE(Click("ContinueSecondary"));   // pay
    EXPECT_EQ(GlobalHelper::GetCoins(), coins - 20);
    EXPECT_EQ(main().gameState, MainController::kContinued);
    EXPECT_TRUE(PanelShown(2));
    EXPECT_FALSE(PanelShown(3));
    game().Seconds(3);   // the countdown was stopped: no result panel comes
    EXPECT_FALSE(PanelShown(4));
}

// The coin continue that waits for a second stick says so; any other reason it is off needs no words.
class FirstStickOnlyTest : public ContinueOfferTest {
protected:
    void BeforeStart() override {
        ContinueOfferTest::BeforeStart();
        engine().prefs().SetString(keys::kStickUnlocked.name, ",0,");
    }
};

TEST_F(FirstStickOnlyTest, TheDisabledCoinContinueSaysItWaitsForASecondStick) {
    SetVideoReady(true);
    ASSERT_TRUE(CrashIntoOffer());
    EXPECT_FALSE(Secondary().Get<Button>()->interactable);
    ASSERT_TRUE(main().coinContinueHint);
    EXPECT_TRUE(main().coinContinueHint->ActiveInHierarchy());
    EXPECT_EQ(main().coinContinueHint->Get<LocalizedText>()->Key(), "^needs_second_stick");
}

TEST_F(ContinueOfferTest, ASecondStickOrNoVideoLeavesTheHintOff) {
    for (bool video : {true, false}) {
        SetVideoReady(video);
        ASSERT_TRUE(CrashIntoOffer()) << video;
        EXPECT_FALSE(main().coinContinueHint->ActiveInHierarchy()) << video;
        ASSERT_TRUE(Click("NoThanks"));
        RunUntil([&] { return PanelShown(4); }, 2);
        main().OpenPanel(PanelFlow::Home);
    }
}

TEST_F(ContinueOfferTest, WithoutAVideoThePrimaryButtonOffersTheCoins) {
    SetVideoReady(false);
    ASSERT_TRUE(CrashIntoOffer());
    EXPECT_EQ(Primary().Get<BtnManager>()->actionId, 22);
    EXPECT_EQ(SpriteOf(Primary()), "Btn_CoinContinue");
    EXPECT_EQ(SpriteOf(Secondary()), "Btn_WatchAd0");
    EXPECT_FALSE(Secondary().Get<Button>()->interactable);
    ASSERT_TRUE(Click("ContinuePrimary"));
    EXPECT_EQ(main().gameState, MainController::kContinued);
    EXPECT_EQ(GlobalHelper::GetCoins(), coins - 20);
}

TEST_F(ContinueOfferTest, TheCountdownRunsOutIntoTheResult) {
    SetVideoReady(true);
    ASSERT_TRUE(CrashIntoOffer());
    game().Seconds(4.8f);
    EXPECT_TRUE(PanelShown(3));
    game().Seconds(0.3f);
    EXPECT_FALSE(PanelShown(3));
    EXPECT_TRUE(PanelShown(4));
    EXPECT_EQ(main().currentPanel, 1);
}

TEST_F(ContinueOfferTest, AVideoContinuesAndAnAbandonedOneLeadsToTheResult) {
    SetVideoReady(true);
    ASSERT_TRUE(CrashIntoOffer());
    ASSERT_TRUE(Click("ContinuePrimary"));
    EXPECT_GE(ads().Count("show video"), 1);
    ASSERT_TRUE(ads().Send(AdFormat::RewardedVideo, "incentivized_result_complete"));
    EXPECT_EQ(main().gameState, MainController::kContinued);
    EXPECT_EQ(GlobalHelper::GetCoins(), coins);   // a video costs nothing

    // The second crash of the attempt goes to the result: one continue per attempt.
    game().Tap({512, 900});
    CrashWithScore(8);
    RunUntil([&] { return PanelShown(3) || PanelShown(4); }, 3);
    EXPECT_TRUE(PanelShown(4));
}

TEST_F(ContinueOfferTest, NoVideoAndTooFewCoinsFallsThroughToTheResult) {
    SetVideoReady(false);
    GlobalHelper::AddCoins(5 - GlobalHelper::GetCoins());
    StartAttemptAndTap();
    main().gameState = MainController::kOver;   // the offer, opened as the end of an attempt opens it
    main().OpenPanel(PanelFlow::ContinueOffer);
    EXPECT_EQ(SpriteOf(Primary()), "Btn_CoinContinue");
    ASSERT_TRUE(Click("ContinuePrimary"));
    EXPECT_TRUE(PanelShown(4));
    EXPECT_EQ(GlobalHelper::GetCoins(), 5);
}

// A restart while the crash is still ending: the new attempt stays clear of the old one's
// offer, and an offer that is not for the attempt on screen never takes coins.
TEST_F(ContinueOfferTest, AQuickRestartOpensNoOldPanelAndCostsNoCoins) {
    SetVideoReady(true);
    StartAttemptAndTap();
    CrashWithScore(6);
    game().Seconds(0.5f);   // the offer would open at 1 s
    ASSERT_TRUE(Click("RestartButton"));
    ASSERT_EQ(main().gameState, MainController::kReady);
    game().Seconds(2);
    EXPECT_FALSE(PanelShown(3));
    EXPECT_FALSE(PanelShown(4));
    EXPECT_EQ(main().gameState, MainController::kReady);
    EXPECT_EQ(main().currentPanel, -1);
    EXPECT_EQ(GlobalHelper::GetCoins(), coins);

    // An offer opened over an attempt that is ready again (what the stray routine did): paying
    // is refused before any coin goes. The press waits for the offer to slide in, so it lands on
    // the coin button and runs the payment.
    main().OpenPanel(PanelFlow::ContinueOffer);
    game().Seconds(0.6f);
    ASSERT_TRUE(Click("ContinueSecondary"));
    EXPECT_EQ(main().currentPanel, 1);   // the refusal went through the payment: on to the result
    EXPECT_EQ(GlobalHelper::GetCoins(), coins);
    EXPECT_EQ(play().continuesUsed, 0);
}

// A press on the coin continue that lands after the countdown has closed the offer: the attempt
// is over, so a continue could be granted, but the offer is gone and nothing is paid for.
TEST_F(ContinueOfferTest, ACoinPressAfterTheOfferClosedTakesNoCoin) {
    SetVideoReady(true);
    ASSERT_TRUE(CrashIntoOffer());
    BtnManager& pay = *Secondary().Get<BtnManager>();
    ASSERT_EQ(pay.actionId, 22);
    game().Seconds(5.2f);
    ASSERT_TRUE(PanelShown(4));
    pay.OnClick();   // what the button runs on its release
    EXPECT_EQ(GlobalHelper::GetCoins(), coins);
    EXPECT_EQ(play().continuesUsed, 0);
    EXPECT_EQ(main().gameState, MainController::kOver);
    EXPECT_EQ(main().currentPanel, 1);
}

// When the offer comes, one condition at a time: more than five finished plays counted, at
// least five points in this attempt, and a video ready or enough coins with a second stick.
TEST_F(ContinueOfferTest, TheOfferComesOnlyWhenEveryConditionHolds) {
    struct Case { const char* what; int plays; int score; bool video; int coins; bool secondStick; bool offered; };
    const Case cases[] = {
        {"five plays are not more than five", 5, 6, true, 40, true, false},
        {"four points allow no continue", 6, 4, true, 40, true, false},
        {"a video alone", 6, 5, true, 0, false, true},
        {"no video, 19 coins", 6, 5, false, 19, true, false},
        {"no video, 20 coins but only the first stick", 6, 5, false, 20, false, false},
        {"no video, 20 coins and a second stick", 6, 5, false, 20, true, true},
    };
    for (const Case& c : cases) {
        KeyValueStore& prefs = engine().prefs();
        prefs.SetInt(keys::kPlayTimes.name, c.plays);
        prefs.SetInt(keys::kCoins.name, c.coins);
        GlobalHelper::playCount = GlobalHelper::coinCache = -1;   // read again, as a new run would
        play().unlockedSticks = c.secondStick ? std::vector<std::string>{"", "0", "3", ""} : std::vector<std::string>{"", "0", ""};
        SetVideoReady(c.video);
        StartAttemptAndTap();
        CrashWithScore(c.score);
        RunUntil([&] { return PanelShown(3) || PanelShown(4); }, 3);
        EXPECT_EQ(PanelShown(3), c.offered) << c.what;
        EXPECT_NE(PanelShown(4), c.offered) << c.what;
        if (PanelShown(3)) {
            game().Seconds(0.6f);
            ASSERT_TRUE(Click("NoThanks")) << c.what;
        }
        RunUntil([&] { return PanelShown(4) && main().startAllowed == 1; }, 2);
    }
}

// The way a player meets it on the desktop, with the game's own advertising stand-in: a new
// install, every attempt crashing at five points; the first six end on the result, the seventh
// (more than five plays counted) on the offer, with a video to watch.
class DesktopContinueTest : public ContinueOfferTest {
protected:
    void BeforeStart() override {}
    bool ScriptedAdvertising() const override { return false; }
};

TEST_F(DesktopContinueTest, ANewPlayerIsOfferedAContinueAtTheSeventhAttempt) {
    for (int attempt = 1; attempt <= 7; ++attempt) {
        StartAttemptAndTap();
        CrashWithScore(5);
        RunUntil([&] { return PanelShown(3) || PanelShown(4); }, 3);
        if (attempt < 7) {
            ASSERT_TRUE(PanelShown(4)) << attempt;
            RunUntil([&] { return main().startAllowed == 1; }, 1);
        }
    }
    EXPECT_TRUE(PanelShown(3));
    EXPECT_TRUE(GlobalHelper::IsRewardedVideoReady());
    EXPECT_EQ(Primary().Get<BtnManager>()->actionId, 21);   // watch a video
    EXPECT_EQ(GlobalHelper::GetCoins(), 0);
}

}  // namespace
}  // namespace ts::test
