// The world and level selection from the home panel: buying the next world, the popup and its
// rewarded video, picking a level that play then starts, the back keys, and saves that are out
// of range, garbled or huge.
#include "app/script_runner.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "support/main_scene_fixture.h"
#include "platform/ads/scripted_ads.h"
#include "platform/store/key_value_store.h"
#include "scenes/level_scene_controller.h"
#include "menus/ui_query.h"
#include "menus/vexa_panel_maker.h"
#include "menus/vexa_prefab_font.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

#include <climits>

namespace ts::test {

namespace {

class LevelSceneTest : public MainSceneTest {
protected:
    KeyValueStore& prefs() { return engine().prefs(); }
    LevelSceneController& level() { return *LevelSceneController::Instance; }
    void SetCoins(int coins) {
        prefs().SetInt(keys::kCoins.name, coins);
        GlobalHelper::coinCache = -1;   // as a new run would read it
    }
    // The parts that grow in when the scene opens or a panel comes into view have their size: a
    // tap lands where the button stays.
    void SettleEntrance() { game().Seconds(LevelSceneController::kEntranceSeconds + 0.05f); }
    // From the home panel into the level scene, its worlds page filled.
    void EnterLevelScene() {
        ASSERT_TRUE(Click("^levels"));
        RunUntil([&] { return LevelSceneController::Instance && engine().world.Find("World0"); }, 2);
        SettleEntrance();
        ASSERT_EQ(engine().scenes.ActiveName(), "LevelScene");
        ASSERT_TRUE(engine().world.Find("World0"));
    }
    void OpenWorld(int w) {
        SettleEntrance();   // the worlds list may have just come back into view
        ASSERT_TRUE(Click(fmt::format("World{}", w)));
        RunUntil([&] { return Find("Level1") != nullptr; }, 2);
        SettleEntrance();
        ASSERT_EQ(level().ShownPanel(), LevelSceneController::kLevelsPanel);
    }
    Object* Child(const std::string& button, const char* child) {
        Object* b = engine().world.Find(button);
        return b ? b->FindChild(child) : nullptr;
    }
    std::string TextOf(const std::string& button, const char* child = "Text") {
        Object* o = Child(button, child);
        return o && o->Get<Text>() ? o->Get<Text>()->GetText() : "<none>";
    }
    static bool Shown(const Object* o) { return o && o->transform.LocalScale().x == 1; }
    bool PopupShown() { return level().popup && level().popup->ActiveInHierarchy(); }
    void PressKey(Key key) {
        game().PressKey(key);
        game().Frames(2);
    }
    // A save as a tampered file holds it: a number where it reads as one, else text.
    void SetRaw(std::string_view key, const std::string& raw) {
        if (!raw.empty() && raw.find_first_not_of("-0123456789") == std::string::npos) prefs().SetInt(key, std::stoi(raw));
        else prefs().SetString(key, raw);
    }
};

// The whole way from home to play as a script drives it: the names and "^" keys are what a
// player's script can click.
TEST_F(LevelSceneTest, BuyWorldOnePickLevelThreePlayStartsThereAndBack) {
    SetCoins(5);
    GlobalHelper::SaveWorldRecord(1, 1, 5, 0);   // world 1 progress restored from a backup: five levels open
    std::string error;
    auto script = ScriptRunner::Parse(R"(0.2 click ^levels
1.0 click World1
1.6 click World1
2.4 click Level3
)", error);
    ASSERT_TRUE(script) << error;
    bool sawPrice = false, sawLevelsTitle = false;
    for (int frame = 0; frame < 60 * 4 && script->state() == ScriptRunner::State::Running; ++frame) {
        game().Frame();
        if (LevelSceneController::Instance && engine().world.Find("World1")) {
            sawPrice = sawPrice || (TextOf("World1", "Unlock") == "5" && Shown(Child("World1", "Unlock")));
            if (level().levelTitleText) sawLevelsTitle = sawLevelsTitle || level().levelTitleText->GetText() == "01-001";
        }
        script->AfterFrame(engine());
    }
    ASSERT_EQ(script->state(), ScriptRunner::State::Finished) << script->Error();
    EXPECT_TRUE(sawPrice);
    EXPECT_TRUE(sawLevelsTitle);
    EXPECT_EQ(GlobalHelper::GetCoins(), 0);
    EXPECT_EQ(prefs().GetInt(keys::kWorld.name), 1);
    EXPECT_EQ(prefs().GetInt(keys::kWorldMax.name), 1);
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(1), (WorldRecord{3, 5, 0}));

    RunUntil([&] { return engine().scenes.ActiveName() == "MainScene" && PlayerController::Instance && MainController::Instance; }, 5);
    game().Frames(2);
    ASSERT_EQ(engine().scenes.ActiveName(), "MainScene");
    EXPECT_EQ(PlayerController::currentWorld, 1);
    EXPECT_EQ(PlayerController::Instance->currentLevel, 3);
    // The pick was "play level 3": the main scene opens on its attempt, waiting for the first tap.
    EXPECT_EQ(main().gameState, MainController::kReady);
    EXPECT_EQ(main().currentPanel, PanelFlow::Attempt);
    EXPECT_TRUE(PanelShown(7));    // "tap to start"
    EXPECT_FALSE(PanelShown(1));   // not the home panel
    EXPECT_EQ(PlayerController::targetCount, 23);
    RunUntil([&] { return play().playPhase == 0; }, 3);
    game().Tap({512, 900});
    EXPECT_EQ(main().gameState, MainController::kRunning);

    // Back from the result: the list shows the new world chosen at its level, and Escape goes home.
    play().FailAttempt();
    RunUntil([&] { return Find("^levels") != nullptr; }, 5);
    EnterLevelScene();
    EXPECT_EQ(TextOf("World1"), "01-03");
    EXPECT_EQ(engine().world.Find("World1")->Get<Image>()->color, level().currentWorldColor);
    EXPECT_TRUE(Shown(Child("World2", "Unlock")));
    EXPECT_EQ(TextOf("World2", "Unlock"), "50");
    PressKey(Key::Escape);
    RunUntil([&] { return engine().scenes.ActiveName() == "MainScene" && MainController::Instance; }, 5);
    EXPECT_EQ(engine().scenes.ActiveName(), "MainScene");
}

TEST_F(LevelSceneTest, ANewInstallShowsTheArcadeOpenWorldOneForSaleAndTheRestLocked) {
    EnterLevelScene();
    EXPECT_EQ(level().Panel(0)->lastItem, 1);
    game().Frames(3);
    EXPECT_EQ(TextOf("World0"), "");
    EXPECT_TRUE(Shown(Child("World0", "Unlocked")));
    EXPECT_EQ(engine().world.Find("World0")->Get<Image>()->color, level().currentWorldColor);
    EXPECT_EQ(engine().world.Find("World0")->Get<BtnManager>()->actionId, LevelSceneController::kPlayArcade);
    EXPECT_EQ(TextOf("World1"), "01");
    EXPECT_EQ(TextOf("World1", "Unlock"), "5");
    EXPECT_EQ(engine().world.Find("World1")->Get<BtnManager>()->actionId, LevelSceneController::kBuyWorld);
    for (const char* locked : {"World2", "World3"}) {
        EXPECT_TRUE(Shown(Child(locked, "Locked"))) << locked;
        EXPECT_FALSE(engine().world.Find(locked)->Get<Button>()->interactable) << locked;
        EXPECT_EQ(Find(locked), nullptr) << locked;
    }
    EXPECT_EQ(engine().world.Find("World4"), nullptr);
    EXPECT_EQ(TextOf("World1", "Text"), "01");
    EXPECT_EQ(level().coinsText->GetText(), "0000");
    // The first visit ever blinks world 1 and remembers that the hint was seen.
    EXPECT_GT(engine().tweens.Kill(*engine().world.Find("World1")->Get<Image>(), false), 0);
    EXPECT_EQ(prefs().GetInt(keys::kHelpLevelUsed.name), 1);

    // The arcade starts play at once.
    ASSERT_TRUE(Click("World0"));
    RunUntil([&] { return engine().scenes.ActiveName() == "MainScene" && PlayerController::Instance; }, 5);
    game().Frames(2);
    EXPECT_EQ(PlayerController::currentWorld, 0);
    EXPECT_EQ(prefs().GetInt(keys::kWorld.name), 0);
}

// A price met exactly, one coin short, a balance at the top of the int range, a balance a
// tampered save put below 0 or made unreadable.
TEST_F(LevelSceneTest, APurchaseChargesThePriceOnceAndOnlyWhenItIsThere) {
    struct Case { int coins; const char* garbled; int worldMax; int world; bool bought; int left; };
    const Case cases[] = {
        {5, nullptr, 0, 1, true, 0},       {4, nullptr, 0, 1, false, 4},        {INT_MAX, nullptr, 0, 1, true, INT_MAX - 5},
        {-3, nullptr, 0, 1, false, 0},     {0, "lots", 0, 1, false, 0},        {50, nullptr, 1, 2, true, 0},
        {74, nullptr, 2, 3, false, 74},    {75, nullptr, 2, 3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} coins, world {}", c.coins, c.world));
        if (c.garbled) prefs().SetString(keys::kCoins.name, c.garbled);
        else prefs().SetInt(keys::kCoins.name, c.coins);
        GlobalHelper::coinCache = -1;
        prefs().SetInt(keys::kWorldMax.name, c.worldMax);
        prefs().SetInt(keys::kWorld.name, 0);
        engine().scenes.Load("LevelScene");
        game().Frame();
        RunUntil([&] { return engine().world.Find(fmt::format("World{}", c.world).c_str()) != nullptr; }, 2);
        game().Frames(2);
        Button* buy = Find(fmt::format("World{}", c.world));
        ASSERT_NE(buy, nullptr);
        // Two presses in one frame: the second finds the world bought and charges nothing.
        engine().ui.ClickButton(*buy);
        engine().ui.ClickButton(*buy);
        game().Frames(2);
        EXPECT_EQ(prefs().GetInt(keys::kWorldMax.name), c.bought ? c.world : c.worldMax);
        EXPECT_EQ(prefs().GetInt(keys::kWorld.name), c.bought ? c.world : 0);
        EXPECT_EQ(GlobalHelper::GetCoins(), c.left);
        EXPECT_EQ(PopupShown(), !c.bought);
        EXPECT_GE(std::stoi(level().coinsText->GetText()), 0);
        if (c.bought) {
            RunUntil([&] { return engine().world.Find(fmt::format("World{}", c.world)) != nullptr; }, 1);
            EXPECT_EQ(TextOf(fmt::format("World{}", c.world)), fmt::format("{:02d}-01", c.world));
        }
    }
}

TEST_F(LevelSceneTest, TooFewCoinsOpenThePopupAndAVideoGrantsItsCoinsOnce) {
    SetCoins(4);
    SetVideoReady(true);
    EnterLevelScene();
    ASSERT_TRUE(Click("World1"));
    game().Frame();
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(GlobalHelper::GetCoins(), 4);
    ASSERT_NE(Find("VideoBtn"), nullptr);
    ASSERT_TRUE(Click("VideoBtn"));
    game().Frame();
    EXPECT_EQ(ads().Count("show video"), 1);
    EXPECT_FALSE(engine().world.Find("VideoBtn")->Get<Button>()->interactable);   // no second request meanwhile
    EXPECT_EQ(Child("VideoBtn", "Image")->Get<Image>()->color.a, 0.25f);

    ads().Send(AdFormat::RewardedVideo, "incentivized_result_complete");
    ads().Send(AdFormat::RewardedVideo, "incentivized_result_complete");   // a repeated event pays nothing
    game().Frame();
    EXPECT_EQ(GlobalHelper::GetCoins(), 24);
    EXPECT_EQ(level().coinsText->GetText(), "0024");
    EXPECT_FALSE(PopupShown());

    // Now the world can be bought; a video that never completes pays nothing.
    ASSERT_TRUE(Click("World1"));
    RunUntil([&] { return Find("World2") != nullptr; }, 2);
    EXPECT_EQ(GlobalHelper::GetCoins(), 19);
    SetVideoReady(true);   // the shown video was used up
    ASSERT_TRUE(Click("World2"));
    game().Frame();
    ASSERT_TRUE(PopupShown());
    ASSERT_TRUE(Click("VideoBtn"));
    ads().Send(AdFormat::RewardedVideo, "incentivized_result_incomplete");
    game().Frame();
    EXPECT_EQ(GlobalHelper::GetCoins(), 19);
    EXPECT_TRUE(PopupShown());

    // With no video to show, the popup offers the button dimmed and disabled.
    ASSERT_TRUE(Click("PopupClose"));
    game().Frame();
    EXPECT_FALSE(PopupShown());
    SetVideoReady(false);
    RunUntil([&] { return Find("World2") != nullptr; }, 2);
    ASSERT_TRUE(Click("World2"));
    game().Frame();
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(Find("VideoBtn"), nullptr);
    EXPECT_EQ(Child("VideoBtn", "Image")->Get<Image>()->color.a, 0.25f);
}

TEST_F(LevelSceneTest, AVideoAtTheTopOfTheIntRangeSaturates) {
    SetCoins(INT_MAX - 5);
    SetVideoReady(true);
    prefs().SetInt(keys::kWorldMax.name, 3);
    EnterLevelScene();
    level().ShowPopup(0);
    ASSERT_TRUE(Click("VideoBtn"));
    ads().Send(AdFormat::RewardedVideo, "incentivized_result_complete");
    game().Frame();
    EXPECT_EQ(GlobalHelper::GetCoins(), INT_MAX);
    EXPECT_EQ(level().coinsText->GetText(), fmt::format("{}", INT_MAX));
}

// Saves a player could not have made: the list keeps to the worlds that exist and are open, and
// a record is shown and used within 1 .. 100.
TEST_F(LevelSceneTest, OutOfRangeWorldsAndRecordsReadAsTheNearestMeaning) {
    struct Case { const char* world; const char* worldMax; int selected, maxWorld, lastItem; };
    const Case worlds[] = {
        {"-5", "99", 0, 3, 3}, {"7", "1", 0, 1, 2}, {"2", "2", 2, 2, 3}, {"abc", "x1", 0, 0, 1}, {"1", "-4", 0, 0, 1},
        {"2147483647", "2147483647", 0, 3, 3},
    };
    for (const Case& c : worlds) {
        SCOPED_TRACE(fmt::format("World {} WorldMax {}", c.world, c.worldMax));
        SetRaw(keys::kWorld.name, c.world);
        SetRaw(keys::kWorldMax.name, c.worldMax);
        engine().scenes.Load("LevelScene");
        game().Frames(4);
        ASSERT_TRUE(LevelSceneController::Instance);
        EXPECT_EQ(LevelSceneController::selectedWorld, c.selected);
        EXPECT_EQ(LevelSceneController::maxWorld, c.maxWorld);
        EXPECT_EQ(level().Panel(0)->lastItem, c.lastItem);
    }

    struct Record { int current, max, attempts; const char* title; int lastItem; const char* button; };
    const Record records[] = {
        {0, -4, -9, "01-001", 2, "01-01"}, {150, 9999, 3, "01-100", 100, "01-100"}, {7, 3, 0, "01-007", 8, "01-07"},
        {12, 12, 4, "01-012", 13, "01-12"},
    };
    prefs().SetInt(keys::kWorldMax.name, 1);
    for (const Record& r : records) {
        SCOPED_TRACE(r.title);
        GlobalHelper::SaveWorldRecord(1, r.current, r.max, r.attempts);
        prefs().SetInt(keys::kWorld.name, 1);
        engine().scenes.Load("LevelScene");
        game().Frame();
        RunUntil([&] { return engine().world.Find("World1") != nullptr; }, 2);
        game().Frames(2);
        EXPECT_EQ(TextOf("World1"), r.button);
        level().SwitchPanel(LevelSceneController::kLevelsPanel);
        game().Frames(4);
        EXPECT_EQ(level().levelTitleText->GetText(), r.title);
        // The title as it is seen: the same text, every character from its own template.
        EXPECT_EQ(level().levelTitleFont->renderedText, r.title);
        EXPECT_EQ(level().levelTitleFont->placedChars.size(), std::string_view(r.title).size());
        EXPECT_EQ(level().Panel(1)->lastItem, r.lastItem);
        const int shown = LevelSceneController::selectedLevel;
        Object* current = engine().world.Find(fmt::format("Level{}", shown));
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->Get<Image>()->color, level().currentLevelColor);
        Object* firstLocked = engine().world.Find(fmt::format("Level{}", LevelSceneController::maxLevel + 1));
        if (LevelSceneController::maxLevel < 100) {
            ASSERT_NE(firstLocked, nullptr);
            EXPECT_TRUE(Shown(firstLocked->FindChild("Locked")));
            EXPECT_FALSE(firstLocked->Get<Button>()->interactable);
        }
    }
    // Picking a level writes the record back in range: the play scene never sees the garbage.
    GlobalHelper::SaveWorldRecord(1, 0, -4, -9);
    engine().scenes.Load("LevelScene");
    game().Frames(4);
    level().SwitchPanel(LevelSceneController::kLevelsPanel);
    SettleEntrance();
    ASSERT_TRUE(Click("Level1"));
    game().Frame();
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(1), (WorldRecord{1, 1, 0}));
}

TEST_F(LevelSceneTest, AMovingListDropsClicksAndASecondSwitchWaitsForTheFirst) {
    prefs().SetInt(keys::kWorldMax.name, 1);
    GlobalHelper::SaveWorldRecord(1, 1, 30, 0);
    EnterLevelScene();
    OpenWorld(1);
    VexaPanelMaker& levels = *level().Panel(1);
    levels.flingVelocity = 5;
    Button* b = Find("Level2");
    ASSERT_NE(b, nullptr);
    engine().ui.ClickButton(*b);
    game().Frame();
    EXPECT_EQ(engine().scenes.ActiveName(), "LevelScene");
    EXPECT_EQ(b->object().Get<BtnManager>()->soundMode, BtnManager::kSilent);   // silent until its page is rebuilt
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(1), (WorldRecord{1, 30, 0}));
    levels.flingVelocity = 0;

    // Two switches in one frame: the second is ignored until the moves of the first are done.
    level().SwitchPanel(0);
    level().SwitchPanel(1);
    game().Frames(2);
    EXPECT_EQ(level().ShownPanel(), LevelSceneController::kWorldsPanel);
    EXPECT_EQ(level().switchBusy, 0);
    EXPECT_EQ(level().Panel(0)->panelRoot->rect()->anchoredPosition.x, 512);
    EXPECT_EQ(level().Panel(1)->panelRoot->rect()->anchoredPosition.x, -512);
    EXPECT_EQ(level().backgroundImage->color, level().Panel(0)->backgroundColor);
    OpenWorld(1);
    EXPECT_EQ(level().backgroundImage->color, level().Panel(1)->backgroundColor);
    EXPECT_EQ(level().Panel(1)->panelRoot->rect()->anchoredPosition.x, 512);
}

// The lists, the headers' parts and the counter start small and grow to their full size; the
// levels list does so again each time it comes into view.
TEST_F(LevelSceneTest, ThePanelsAndButtonsGrowIntoPlace) {
    ASSERT_TRUE(Click("^levels"));
    RunUntil([&] { return LevelSceneController::Instance && engine().world.Find("World0"); }, 2);
    ASSERT_FALSE(level().entrances.empty());
    Object* worlds = level().Panel(LevelSceneController::kWorldsPanel)->panelRoot.get();
    EXPECT_LT(worlds->transform.LocalScale().x, 0.5f);
    SettleEntrance();
    for (const Ref<Object>& part : level().entrances) EXPECT_EQ(part->transform.LocalScale(), Vec3(1)) << part->name;

    prefs().SetInt(keys::kWorldMax.name, 1);
    prefs().SetInt(keys::kWorld.name, 1);
    Object* levels = level().Panel(LevelSceneController::kLevelsPanel)->panelRoot.get();
    for (int visit = 0; visit < 2; ++visit) {
        level().SwitchPanel(LevelSceneController::kLevelsPanel);
        game().Frames(2);
        EXPECT_LT(levels->transform.LocalScale().x, 0.5f);
        SettleEntrance();
        EXPECT_EQ(levels->transform.LocalScale(), Vec3(1));
        level().SwitchPanel(LevelSceneController::kWorldsPanel);
        SettleEntrance();
        EXPECT_EQ(worlds->transform.LocalScale(), Vec3(1));
    }
}

// Escape, Back and pad B close the popup, then go back to the worlds, then home.
TEST_F(LevelSceneTest, TheBackKeysStepOutOneLayerAtATime) {
    for (Key key : {Key::Escape, Key::GamepadB, Key::Back}) {
        SCOPED_TRACE(static_cast<int>(key));
        prefs().SetInt(keys::kWorldMax.name, 1);
        prefs().SetInt(keys::kWorld.name, 1);
        SetCoins(0);
        RunUntil([&] { return Find("^levels") != nullptr; }, 5);
        EnterLevelScene();
        OpenWorld(1);
        level().ShowPopup(0);
        PressKey(key);
        EXPECT_FALSE(PopupShown());
        EXPECT_EQ(level().ShownPanel(), LevelSceneController::kLevelsPanel);
        PressKey(key);
        EXPECT_EQ(level().ShownPanel(), LevelSceneController::kWorldsPanel);
        PressKey(key);
        RunUntil([&] { return engine().scenes.ActiveName() == "MainScene" && MainController::Instance; }, 5);
        EXPECT_EQ(engine().scenes.ActiveName(), "MainScene");
    }
}

}  // namespace
}  // namespace ts::test
