// The result panel: coins for play time, the record texts and labels, level results, one play
// counted per finished play, and the short refusal of the play button after it opens.
#include "gameplay/earned_coins_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "support/main_scene_fixture.h"
#include "platform/store/key_value_store.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "services/persisted_keys.h"

namespace ts::test {

namespace {

class ResultPanelTest : public MainSceneTest {
protected:
    std::vector<EarnedCoinsManager*> Notices() {
        std::vector<EarnedCoinsManager*> out;
        engine().world.Each<EarnedCoinsManager>([&](EarnedCoinsManager& e) {
            if (e.object().IsAlive()) out.push_back(&e);
        });
        return out;
    }
    void OpenResultAfterPlay() {
        main().currentPanel = PanelFlow::Attempt;   // an attempt was on
        main().gameState = MainController::kOver;
        main().OpenPanel(PanelFlow::Result);
    }
};

TEST_F(ResultPanelTest, OneCoinForEveryFullTenSecondsOfPlayTheRestCarriesOver) {
    struct Case { float clock; int coins; float kept; };
    for (const Case c : {Case{27.5f, 2, 7.5f}, Case{9, 0, 9}, Case{10, 1, 0}}) {
        const int before = GlobalHelper::GetCoins();
        MainController::playClock = c.clock;
        OpenResultAfterPlay();
        EXPECT_EQ(GlobalHelper::GetCoins() - before, c.coins) << c.clock;
        EXPECT_FLOAT_EQ(MainController::playClock, c.kept) << c.clock;
        EXPECT_EQ(main().coinLabel->GetText(), fmt::format("{:04}", GlobalHelper::GetCoins()));
        const auto notices = Notices();
        if (c.coins == 0) {
            EXPECT_TRUE(notices.empty()) << c.clock;
        } else {
            ASSERT_EQ(notices.size(), 1u) << c.clock;
            EXPECT_EQ(notices[0]->amount, c.coins);
            EXPECT_EQ(notices[0]->amountLabel->GetText(), fmt::format("+{}", c.coins));
            EXPECT_TRUE(notices[0]->object().IsChildOf(*main().panels[0]));
        }
        game().Seconds(5.1f);   // the notice is gone after its lifetime
        EXPECT_TRUE(Notices().empty());
    }
}

TEST_F(ResultPanelTest, EndlessRecordsAndTheRecordText) {
    struct Case { int score; const char* record; };
    for (const Case c : {Case{15, "^high_score"}, Case{11, "^high_score_now"}, Case{9, ""}}) {
        ScoreManager& s = *ScoreManager::Instance;
        s.score = c.score;
        s.bestAtStart = 12;
        s.launchBestAtStart = 10;
        OpenResultAfterPlay();
        EXPECT_TRUE(main().endlessResultGroup->ActiveInHierarchy());
        EXPECT_FALSE(main().levelResultGroup->ActiveInHierarchy());
        EXPECT_EQ(main().bestLabel->GetText(), "012");
        EXPECT_EQ(main().launchBestLabel->GetText(), "010");
        // Both are records as they stood before this attempt, which "New best score!" beats.
        EXPECT_EQ(main().bestLabel->object().Parent()->FindChild("Caption")->Get<LocalizedText>()->Key(), "^best_before");
        EXPECT_EQ(main().launchBestLabel->object().Parent()->FindChild("Caption")->Get<LocalizedText>()->Key(), "^session_best");
        const std::string expected = *c.record ? LocalizationService::Lookup(c.record) : std::string();
        EXPECT_EQ(main().recordLabel->GetText(), expected) << c.score;
    }
}

TEST_F(ResultPanelTest, ALevelResultShowsItsTitleInItsColourFadingIn) {
    PlayerController::currentWorld = 2;
    PlayerController::currentLevel = 7;
    for (int won : {1, 0}) {
        play().succeeded = won;
        OpenResultAfterPlay();
        EXPECT_TRUE(main().levelResultGroup->ActiveInHierarchy());
        EXPECT_FALSE(main().endlessResultGroup->ActiveInHierarchy());
        const Text& title = *main().resultTitle;
        EXPECT_EQ(title.GetText(), ToUpperInvariant(LocalizationService::Lookup(won ? "^success" : "^game_over")));
        const Color want = won ? main().successColor : main().gameOverColor;
        EXPECT_EQ(title.color.WithAlpha(1), want.WithAlpha(1));
        EXPECT_LT(title.color.a, 0.1f);
        game().Seconds(2.1f);
        EXPECT_FLOAT_EQ(main().resultTitle->color.a, 1);
        EXPECT_FLOAT_EQ(main().resultHeader->color.a, 1);
    }
}

TEST_F(ResultPanelTest, OneFinishedPlayIsCountedOnceHoweverOftenTheResultOpens) {
    const int before = GlobalHelper::GetPlayCount();
    OpenResultAfterPlay();
    main().OpenPanel(PanelFlow::Result);
    main().OpenPanel(PanelFlow::Result);
    EXPECT_EQ(GlobalHelper::GetPlayCount(), before + 1);
    EXPECT_EQ(engine().prefs().GetInt(keys::kPlayTimes.name), before + 1);
    OpenResultAfterPlay();   // the next play
    EXPECT_EQ(GlobalHelper::GetPlayCount(), before + 2);
}

TEST_F(ResultPanelTest, PlayIsRefusedForAQuarterSecondButRestartWorksAtOnce) {
    StartAttemptAndTap();
    CrashWithScore(2);
    RunUntil([&] { return PanelShown(4); }, 3);
    ASSERT_TRUE(PanelShown(4));
    EXPECT_EQ(main().startAllowed, 0);
    game().audio().Clear();
    ASSERT_TRUE(Click("ResultPlayButton"));   // two frames after the panel opened
    EXPECT_EQ(main().gameState, MainController::kOver);
    EXPECT_EQ(main().currentPanel, 1);
    EXPECT_EQ(game().audio().OneShots("Click").size(), 1u);   // the click sounds although refused

    ASSERT_TRUE(Click("RestartButton"));   // restart sets startAllowed itself
    EXPECT_EQ(main().gameState, MainController::kReady);
    EXPECT_TRUE(PanelShown(7));            // and shows "tap to start" again

    RunUntil([&] { return play().playPhase == 0; }, 3);
    game().Tap({512, 900});
    CrashWithScore(1);
    RunUntil([&] { return PanelShown(4); }, 3);
    game().Seconds(0.3f);
    EXPECT_EQ(main().startAllowed, 1);
    ASSERT_TRUE(Click("ResultPlayButton"));
    EXPECT_EQ(main().gameState, MainController::kReady);
}

// The result turns the sky to a new palette colour over 3 s; a restart in the middle must not
// leave it between two colours.
TEST_F(ResultPanelTest, AQuickRestartLeavesTheSkyOnAPaletteColour) {
    StartAttemptAndTap();
    CrashWithScore(2);
    RunUntil([&] { return PanelShown(4); }, 3);
    ASSERT_TRUE(PanelShown(4));
    game().Seconds(1);
    ASSERT_TRUE(Click("RestartButton"));
    game().Seconds(3);
    const auto& palette = GlobalGameHelper::Instance->backgroundColors;
    const Color want = palette[static_cast<size_t>(GlobalGameHelper::lastColorIndex)];
    const Camera& camera = *play().sceneCamera;
    for (const Color& seen : {camera.backgroundColor, E().renderSettings.skybox->skyBottom}) {
        EXPECT_NEAR(seen.r, want.r, 1e-3f);
        EXPECT_NEAR(seen.g, want.g, 1e-3f);
        EXPECT_NEAR(seen.b, want.b, 1e-3f);
    }
    ASSERT_TRUE(play().backgroundImage) << "the panels tint the scene's background image";
}

// What a new player reads after a first run of 4 and a second of 3: the two cards hold the
// records as they stood before each run, and their captions say so beside "New best score!".
TEST_F(ResultPanelTest, TheRecordCardsSayTheyHoldTheRecordsFromBeforeTheRun) {
    LocalizationService::SetLanguage("EN");
    struct Case { int score; const char* best; const char* record; };
    for (const Case c : {Case{4, "000", "New best score!"}, Case{3, "004", ""}}) {
        StartAttemptAndTap();
        CrashWithScore(c.score);
        RunUntil([&] { return PanelShown(4); }, 3);
        ASSERT_TRUE(PanelShown(4));
        auto caption = [](const Ref<Text>& value) { return value->object().Parent()->FindChild("Caption")->Get<Text>()->GetText(); };
        EXPECT_EQ(caption(main().bestLabel), "Best before") << c.score;
        EXPECT_EQ(caption(main().launchBestLabel), "Session best before") << c.score;
        EXPECT_EQ(main().bestLabel->GetText(), c.best) << c.score;
        EXPECT_EQ(main().launchBestLabel->GetText(), c.best) << c.score;
        EXPECT_EQ(main().recordLabel->GetText(), c.record) << c.score;
        game().Seconds(0.3f);
    }
}

// In a level the big number is the dots still to collect; the words under it say so. In the
// arcade world it is the score and stands alone.
class DotsLeftTest : public ResultPanelTest {
protected:
    void BeforeStart() override {
        engine().prefs().SetInt(keys::kWorld.name, 1);
        engine().prefs().SetInt(keys::kWorldMax.name, 1);
    }
};

TEST_F(DotsLeftTest, ALevelsBigNumberSaysItCountsTheDotsLeft) {
    LocalizationService::SetLanguage("EN");
    const Object& words = *play().remainingCaption;
    StartAttemptAndTap();
    EXPECT_TRUE(words.ActiveInHierarchy());
    EXPECT_EQ(words.Get<Text>()->GetText(), "Dots left");
    EXPECT_EQ(main().panels[2]->FindChild("RemainingLabel")->Get<Text>()->GetText(), "21");
    CrashWithScore(1);
    RunUntil([&] { return PanelShown(4); }, 3);
    EXPECT_TRUE(words.ActiveInHierarchy()) << "beside GAME OVER: 20 dots were left";

    engine().prefs().SetInt(keys::kWorld.name, 0);
    game().Seconds(0.3f);
    StartAttemptAndTap();
    EXPECT_FALSE(words.ActiveInHierarchy()) << "the arcade world counts the score";
}

}  // namespace
}  // namespace ts::test
