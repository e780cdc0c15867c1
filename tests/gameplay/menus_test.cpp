// The menus around play: the back rule, the keys and pads, the pop-up, the language list, the
// two-player entry and the shield after the window comes back into focus.
#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/pause_card.h"
#include "gameplay/player_controller.h"
#include "support/main_scene_fixture.h"
#include "support/private_network.h"
#include "platform/store/key_value_store.h"
#include "menus/ui_query.h"
#include "menus/vexa_panel_maker.h"
#include "services/localization_service.h"
#include "services/msg_window.h"
#include "twoplayer/peer_transport.h"
#include "services/persisted_keys.h"

namespace ts::test {

namespace {

using MenusTest = MainSceneTest;

// Home is not an empty ball: the chosen stick stands on it, and the balance shows, though the
// coin bar is hidden there. The stick is a model only; the attempt brings its own.
class HomeTest : public MainSceneTest {
protected:
    void BeforeStart() override {
        SaveVeteran(4, 37);
        engine().prefs().SetInt(keys::kStickId.name, 3);
    }
};

TEST_F(HomeTest, TheChosenStickStandsOnTheBallAndTheBalanceShows) {
    ASSERT_TRUE(PanelShown(1));
    EXPECT_FALSE(PanelShown(0));
    EXPECT_EQ(main().homeCoinLabel->GetText(), "0037");
    Object* holder = play().stickHolder.get();
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->Children().size(), 1u);
    const Ref<Object> homeStick(holder->Children()[0]);
    EXPECT_TRUE(homeStick->ActiveInHierarchy());
    EXPECT_EQ(homeStick->transform.LocalPosition(), play().stickOffset);
    main().OpenPanel(PanelFlow::Home);   // again: still one stick
    EXPECT_EQ(holder->Children().size(), 1u);

    StartAttemptAndTap();
    game().Frames(1);
    EXPECT_FALSE(homeStick) << "the attempt's stick replaces the model";
    ASSERT_EQ(holder->Children().size(), 1u);
    EXPECT_EQ(play().spawnedStickId, 3);
}

// The stick must read as standing on safe ground wherever it waits: on the home panel after a
// crash, and while "tap to start" waits, the old level sinking included. The crash is into a
// standing wall carried under the stick, so the old level has a wall where the stick stands.
class StickGroundTest : public MainSceneTest {
protected:
    void CrashIntoAWall() {
        if (main().gameState != MainController::kRunning) StartAttemptAndTap();
        game().Seconds(0.5f);
        play().stickBlock->stateTimer = 0;   // the shield ends now
        game().Frame();
        BlockManager* wall = nullptr;
        const Vec3 foot = play().stick->transform.Position();
        for (const Ref<BlockManager>& c : play().cells)
            if (c && c->cellState == BlockManager::kWall && glm::distance(c->object().transform.Position(), foot) > 2.f) wall = c.get();
        ASSERT_NE(wall, nullptr);
        Object& container = *play().cellContainer;
        const Vec3 local = glm::normalize(glm::inverse(container.transform.Rotation()) * (foot - container.transform.Position())) * 10.f;
        wall->object().transform.SetLocalPosition(local);
        wall->object().transform.SetLocalRotation(LookRotation(-local));
        RunUntil([&] { return main().gameState == MainController::kOver; }, 1);
        ASSERT_EQ(main().gameState, MainController::kOver);
        RunUntil([&] { return PanelShown(4); }, 3);
        game().Seconds(0.3f);
    }
    // A wall that shows (more than a sliver high) where the stick is drawn.
    bool ShownStickStandsInAWall() {
        const Object* shown = nullptr;
        for (const Object* child : play().stickHolder->Children())
            if (child->ActiveInHierarchy()) shown = child;
        if (!shown) return false;
        const Vec3 foot = shown->transform.Position();
        for (const Ref<BlockManager>& c : play().cells) {
            const Object* wall = c ? c->wallPart.get() : nullptr;
            if (wall && wall->ActiveInHierarchy() && wall->transform.LocalScale().z > 0.2f &&
                glm::distance(c->object().transform.Position(), foot) < 1.f)
                return true;
        }
        return false;
    }
};

TEST_F(StickGroundTest, TheStickNeverStandsInAWallOnHomeOrWhileTheLevelWaits) {
    CrashIntoAWall();
    ASSERT_TRUE(Click("ResultPlayButton"));
    ASSERT_EQ(main().gameState, MainController::kReady);
    for (int frame = 0; play().playPhase == PlayPhase::Building && frame < 120; ++frame) {
        ASSERT_FALSE(ShownStickStandsInAWall()) << "frame " << frame << " of the build";
        game().Frame();
    }
    game().Seconds(1);
    EXPECT_FALSE(ShownStickStandsInAWall()) << "while \"tap to start\" waits";
    game().Tap({512, 900});

    CrashIntoAWall();
    ASSERT_TRUE(Click("ResultHome"));
    ASSERT_TRUE(PanelShown(1));
    game().Seconds(0.6f);   // the old level's walls have sunk
    EXPECT_FALSE(ShownStickStandsInAWall()) << "on the home panel";
    game().Seconds(3);   // the idle spin turns the ball about the stick
    EXPECT_FALSE(ShownStickStandsInAWall()) << "on the home panel, later";
}

TEST_F(MenusTest, TheBackRuleReturnsToTheAttemptOrToTheLastPanel) {
    struct Case { PanelFlow currentPanel; GameState gameState; bool coinBar, hud, home, result; };
    const Case cases[] = {
        {PanelFlow::Attempt, MainController::kRunning, false, true, false, false},   // playing: the in-game display only
        {PanelFlow::Attempt, MainController::kOver, true, true, false, false},       // just crashed: the coins too
        {PanelFlow::Home, MainController::kMenu, false, false, true, false},         // home
        {PanelFlow::Result, MainController::kOver, true, true, false, true},         // the result with its display
    };
    for (const Case& c : cases) {
        main().OpenPanel(PanelFlow::Popup);
        main().currentPanel = c.currentPanel;
        main().gameState = c.gameState;
        main().RunBackRule();
        EXPECT_FALSE(PanelShown(5));
        EXPECT_EQ(PanelShown(0), c.coinBar) << ToInt(c.currentPanel) << " " << ToInt(c.gameState);
        EXPECT_EQ(PanelShown(2), c.hud) << ToInt(c.currentPanel) << " " << ToInt(c.gameState);
        EXPECT_EQ(PanelShown(1), c.home) << ToInt(c.currentPanel) << " " << ToInt(c.gameState);
        EXPECT_EQ(PanelShown(4), c.result) << ToInt(c.currentPanel) << " " << ToInt(c.gameState);
    }
}

TEST_F(MenusTest, ThePopUpScalesInAloneAndEscapeClosesIt) {
    ASSERT_TRUE(Click("HomeSettings"));
    EXPECT_TRUE(PanelShown(5));
    EXPECT_FALSE(PanelShown(1));
    EXPECT_FALSE(PanelShown(0));
    EXPECT_EQ(main().currentPanel, 0);
    EXPECT_LT(main().panels[5]->transform.LocalScale().x, 1);
    game().Seconds(0.6f);
    EXPECT_FLOAT_EQ(main().panels[5]->transform.LocalScale().x, 1);
    game().PressKey(Key::Escape);
    game().Frame();
    EXPECT_FALSE(PanelShown(5));
    EXPECT_TRUE(PanelShown(1));
}

// The toggles of the settings: each press flips its stored setting and the icon shows
// it; a value saved earlier shows when the settings open.
TEST_F(MenusTest, TheViewTogglesFlipTheirSettingsAndShowThem) {
    engine().prefs().SetInt(keys::kHighContrast.name, 1);
    ASSERT_TRUE(Click("HomeSettings"));
    game().Seconds(0.6f);
    auto icon = [&](const char* button) {
        return main().panels[5]->FindChild(std::string("Card/") + button + "/Image")->Get<Image>()->sprite->name;
    };
    EXPECT_EQ(icon("HighContrastButton"), "Btn_ToggleOn");
    EXPECT_EQ(icon("ReducedMotionButton"), "Btn_ToggleOff");
    ASSERT_TRUE(Click("ReducedMotionButton"));
    EXPECT_EQ(engine().prefs().GetInt(keys::kReducedMotion.name, 0), 1);
    EXPECT_EQ(icon("ReducedMotionButton"), "Btn_ToggleOn");
    ASSERT_TRUE(Click("HighContrastButton"));
    EXPECT_EQ(engine().prefs().GetInt(keys::kHighContrast.name, 0), 0);
    EXPECT_EQ(icon("HighContrastButton"), "Btn_ToggleOff");
    ASSERT_TRUE(Click("ReducedMotionButton"));
    EXPECT_EQ(engine().prefs().GetInt(keys::kReducedMotion.name, 1), 0);
    // Quick retry is off on a new install and flips the same way.
    EXPECT_EQ(icon("QuickRetryButton"), "Btn_ToggleOff");
    ASSERT_TRUE(Click("QuickRetryButton"));
    EXPECT_EQ(engine().prefs().GetInt(keys::kQuickRetry.name, 0), 1);
    EXPECT_EQ(icon("QuickRetryButton"), "Btn_ToggleOn");
}

TEST_F(MenusTest, SpaceEnterAndPadAPressPlayOnTheHomeAndResultPanels) {
    game().PressKey(Key::Space);
    game().Frame();
    EXPECT_EQ(main().gameState, MainController::kReady);
    RunUntil([&] { return play().playPhase == 0; }, 3);
    game().PressKey(Key::Space);   // now it is the first tap
    game().Frame();
    EXPECT_EQ(main().gameState, MainController::kRunning);
    CrashWithScore(1);
    RunUntil([&] { return PanelShown(4); }, 3);
    game().Seconds(0.3f);
    game().PressKey(Key::GamepadA);
    game().Frame();
    EXPECT_EQ(main().gameState, MainController::kReady);

    main().gameState = MainController::kOver;
    main().OpenPanel(PanelFlow::Home);
    ASSERT_TRUE(Click("HomeSettings"));   // the pop-up covers the play button: Enter does nothing
    game().PressKey(Key::Return);
    game().Frame();
    EXPECT_EQ(main().gameState, MainController::kOver);
}

TEST_F(MenusTest, EscapeOnTheResultGoesHome) {
    StartAttemptAndTap();
    CrashWithScore(1);
    RunUntil([&] { return PanelShown(4); }, 3);
    game().Seconds(0.6f);
    game().PressKey(Key::GamepadB);
    game().Frame();
    EXPECT_TRUE(PanelShown(1));
    EXPECT_EQ(main().currentPanel, 0);
}

// The rows of the language list that exist now, by their text.
std::vector<Button*> LanguageRows(World& world) {
    std::vector<Button*> rows;
    world.Each<Button>([&](Button& b) {
        if (b.object().name == "LanguageRow" && b.object().ActiveInHierarchy()) rows.push_back(&b);
    });
    return rows;
}

TEST_F(MenusTest, TheLanguageListNamesEachLanguageInItsOwnWordsAndSwitches) {
    ASSERT_TRUE(Click("HomeSettings"));
    game().Seconds(0.6f);   // the pop-up has scaled in
    ASSERT_TRUE(Click("LanguageButton"));
    EXPECT_TRUE(PanelShown(6));
    game().Frames(4);   // pages are made one layer per frame
    const std::vector<Button*> rows = LanguageRows(engine().world);
    ASSERT_EQ(rows.size(), 14u);
    Button* german = nullptr;
    for (Button* row : rows) {
        const std::string text = row->object().GetInChildren<Text>()->GetText();
        if (text == "ENGLISH") {
            EXPECT_FALSE(row->interactable);   // the current language
        }
        if (text == "DEUTSCH") german = row;
    }
    ASSERT_NE(german, nullptr);
    EXPECT_TRUE(main().languageList->inputEnabled);
    // Scroll the row into the open, as a finger would, then press it.
    while (!IsClickableNow(*german) && main().languageList->scrollPosition < 2000) {
        main().languageList->ScrollBy(100);
        game().Frame();
    }
    game().Tap(ButtonCentre(*german));
    EXPECT_EQ(LanguageCode(LocalizationService::CurrentLanguage()), "DE");
    EXPECT_EQ(engine().prefs().GetString(keys::kGameLanguage.name), "DE");
    EXPECT_FALSE(PanelShown(6));
    EXPECT_TRUE(PanelShown(1));
    EXPECT_FALSE(main().languageList->inputEnabled);
    // Every label follows at once.
    const Button* playButton = Find("^play");
    ASSERT_NE(playButton, nullptr);
    EXPECT_EQ(playButton->object().FindChild("Text")->Get<Text>()->GetText(), LocalizationService::Lookup("^play"));
    EXPECT_NE(LocalizationService::Lookup("^play"), "Play");
}

// The lobby binds the game's own UDP port and reaches the service on its default one.
TEST_F(MenusTest, TheTwoPlayerRulesShowOnceWithTheWinningLead) {
    TS_SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Click("HomeTwoPlayers"));
    ASSERT_TRUE(main().messageBox->ActiveSelf());
    const Text* rules = main().messageParts[0]->FindChild("Text")->Get<Text>();
    EXPECT_EQ(rules->GetText().find('@'), std::string::npos);
    EXPECT_NE(rules->GetText().find('4'), std::string::npos);   // score margin 3, plus one
    EXPECT_EQ(engine().prefs().GetInt(keys::kHelpP2PRuleReaded.name), 1);
    ASSERT_TRUE(Click("RulesOk"));
    EXPECT_FALSE(main().messageBox->ActiveSelf());
    EXPECT_TRUE(PanelShown(8));
    ASSERT_TRUE(Click("LobbyBack"));
    EXPECT_TRUE(PanelShown(1));
    ASSERT_TRUE(Click("HomeTwoPlayers"));   // the second time straight to the lobby
    EXPECT_TRUE(PanelShown(8));
    EXPECT_FALSE(main().messageBox->ActiveSelf());
}

// Where two-player play cannot run (a browser has no UDP), the button says so and no lobby,
// rules or service lookup follows.
TEST_F(MenusTest, TheTwoPlayerButtonExplainsWhereTwoPlayerPlayCannotRun) {
    PeerTransport::setup.unavailableKey = "^two_player_no_udp";
    ASSERT_TRUE(Click("HomeTwoPlayers"));
    game().Frames(2);
    MsgWindow* window = engine().world.First<MsgWindow>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->object().GetInChildren<Text>()->GetText(), LocalizationService::Lookup("^two_player_no_udp"));
    EXPECT_FALSE(main().messageBox->ActiveSelf()) << "no rules";
    EXPECT_FALSE(PanelShown(8)) << "no lobby";
    EXPECT_TRUE(PanelShown(1)) << "the home panel stays";
    EXPECT_EQ(engine().prefs().GetInt(keys::kHelpP2PRuleReaded.name), 0) << "the rules are still unread";
}

TEST_F(MenusTest, ComingBackFromAPauseDuringPlayShieldsTheStick) {
    StartAttemptAndTap();
    game().Seconds(0.5f);
    BlockManager& stick = *play().stickBlock;
    stick.cellState = BlockManager::kDot;   // the first tap's shield is over
    engine().time.paused = true;   // the window lost focus: the pause card comes up
    game().Frames(30);
    EXPECT_FALSE(stick.Shielded());
    engine().time.paused = false;  // back in focus, the card waits for the player
    game().Frames(30);
    EXPECT_TRUE(main().pauseCard->card->ActiveInHierarchy());
    EXPECT_FALSE(stick.Shielded());
    ASSERT_TRUE(Click("PauseResume"));
    RunUntil([&] { return !engine().time.Stopped(); }, 4);
    game().Frame();
    EXPECT_TRUE(stick.Shielded());
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// A key obeys the rule of a press over the UI: with the hint panel open, Space is the panel's.
TEST_F(MenusTest, AKeyUnderAnOpenHintPanelDoesNotStartTheRun) {
    engine().prefs().SetInt(keys::kWorld.name, 1);   // a level world: no free hint, the panel opens
    ASSERT_TRUE(Click("HomePlayButton"));
    RunUntil([&] { return play().playPhase == 0; }, 3);
    ASSERT_EQ(main().gameState, MainController::kReady);
    ASSERT_TRUE(Click("HintButton"));
    ASSERT_TRUE(play().hintPanel->ActiveSelf());
    for (Key k : {Key::Space, Key::Return, Key::GamepadA}) {
        game().PressKey(k);
        game().Frame();
        EXPECT_EQ(main().gameState, MainController::kReady) << static_cast<int>(k);
    }
    ASSERT_TRUE(Click("HintClose"));
    EXPECT_FALSE(play().hintPanel->ActiveSelf());
    game().PressKey(Key::Space);
    game().Frame();
    EXPECT_EQ(main().gameState, MainController::kRunning);
}

// Every overlay's close button leads back to the panel the player opened it from, so the
// screen always has something to press.
TEST_F(MenusTest, EveryCloseButtonReturnsToThePanelItCameFrom) {
    TS_SKIP_WITHOUT_PRIVATE_NETWORK();   // the lobby binds the game's own port, as above
    auto cameHome = [&] { return PanelShown(1) && !main().messageBox->ActiveSelf(); };
    // The first two-player rules, closed with their cross instead of OK.
    ASSERT_TRUE(Click("HomeTwoPlayers"));
    ASSERT_TRUE(main().messageBox->ActiveSelf());
    ASSERT_TRUE(Click("RulesClose"));
    EXPECT_TRUE(cameHome());
    EXPECT_NE(Find("HomePlayButton"), nullptr);
    // From then on the lobby, and the panels behind it.
    ASSERT_TRUE(Click("HomeTwoPlayers"));
    ASSERT_TRUE(PanelShown(8));
    ASSERT_TRUE(Click("JoinRoom"));
    ASSERT_TRUE(PanelShown(9));
    ASSERT_TRUE(Click("JoinBack"));
    EXPECT_TRUE(PanelShown(8));
    ASSERT_TRUE(Click("LobbyBack"));
    EXPECT_TRUE(cameHome());
    ASSERT_TRUE(Click("HomeSettings"));
    game().Seconds(0.6f);   // scaled in
    ASSERT_TRUE(Click("PopupClose"));
    EXPECT_TRUE(cameHome());
}

TEST_F(MenusTest, TheHintButtonIsPressedBeforeTheFirstTapWithoutStartingTheRun) {
    engine().prefs().SetInt(keys::kWorld.name, 1);
    engine().prefs().SetInt(keys::kHintTotal.name, 1);
    ASSERT_TRUE(Click("HomePlayButton"));
    RunUntil([&] { return play().playPhase == 0; }, 3);
    ASSERT_EQ(main().gameState, MainController::kReady);
    ASSERT_TRUE(Click("HintButton"));   // world 1, level 1, a hint in stock
    EXPECT_EQ(PlayerController::hintUsed, 1);
    EXPECT_EQ(main().gameState, MainController::kReady);   // pressing a button is not the first tap
    game().Tap({512, 900});
    EXPECT_EQ(main().gameState, MainController::kRunning);
}

}  // namespace
}  // namespace ts::test
