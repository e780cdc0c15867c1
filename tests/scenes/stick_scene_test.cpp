// The stick selection scene from the home panel: the carousel's buttons and prices, buying and
// using a stick until play spawns it, the random entry, and saved values that cannot be trusted.
#include "support/main_scene_fixture.h"

#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "platform/ads/scripted_ads.h"
#include "platform/files/file_system.h"
#include "platform/store/key_value_store.h"
#include "scenes/load_scene_manager.h"
#include "scenes/stick_scene_controller.h"
#include "menus/ui_query.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

#include <climits>
#include <set>

namespace ts::test {
namespace {

struct Saved {
    int coins = 0;
    const char* unlocked = nullptr;   // none: the key is missing
    std::optional<int> stickId;
};

class StickSceneTest : public MainSceneTest {
protected:
    Saved saved;
    void BeforeStart() override {
        KeyValueStore& prefs = engine().prefs();
        prefs.SetInt(keys::kCoins.name, saved.coins);
        if (saved.unlocked) prefs.SetString(keys::kStickUnlocked.name, saved.unlocked);
        if (saved.stickId) prefs.SetInt(keys::kStickId.name, *saved.stickId);
    }
    void Restart(Saved s) {   // a new install with these saved values, at the home panel
        saved = s;
        TearDown();
        SetUp();
    }
    bool Loaded(const char* scene) {
        return engine().scenes.ActiveName() == scene && LoadSceneManager::Instance &&
               LoadSceneManager::Instance->completedLoads > loadsBefore_;
    }
    void OpenSticks() {
        loadsBefore_ = LoadSceneManager::Instance->completedLoads;
        ASSERT_TRUE(Click("HomeSticks"));
        RunUntil([&] { return Loaded("StickScene"); }, 5);
        ASSERT_TRUE(Loaded("StickScene"));
        game().Frames(30);   // the entrance settles
    }
    StickSceneController& sticks() { return *StickSceneController::Instance; }
    VexaPanelMakerX& carousel() { return *sticks().carousel; }
    void Focus(int stick) {   // as a swipe that settles on the stick's page
        carousel().ScrollBy(-static_cast<float>(stick - carousel().firstItem - carousel().focusPage) * carousel().pageWidth);
        carousel().Snap();
        game().Frames(3);
    }
    int ShownButton() {
        int shown = -1;
        for (int i = 0; i < 3; ++i)
            if (sticks().actionButtons[static_cast<size_t>(i)]->ActiveInHierarchy()) shown = shown == -1 ? i : -2;
        return shown;
    }
    bool PopupShown() { return sticks().popup->ActiveInHierarchy(); }
    // A key as a player presses it; a key that leaves the scene is followed until home is loaded.
    void PressKey(Key key) {
        loadsBefore_ = LoadSceneManager::Instance->completedLoads;
        game().PressKey(key);
        game().Frames(2);
    }
    bool BackHome() {
        RunUntil([&] { return Loaded("MainScene") && MainController::Instance && Find("HomeSticks"); }, 5);
        return Loaded("MainScene");
    }
    int Coins() { return engine().prefs().GetInt(keys::kCoins.name, -999); }
    std::string Unlocked() { return engine().prefs().GetString(keys::kStickUnlocked.name, "(missing)"); }
    void UseFocusedAndPlay() {
        loadsBefore_ = LoadSceneManager::Instance->completedLoads;
        ASSERT_TRUE(Click("UseButton"));
        RunUntil([&] { return Loaded("MainScene") && MainController::Instance; }, 5);
        ASSERT_TRUE(Loaded("MainScene"));
        game().Frames(10);
    }
    int NextAttemptStick() {
        StartAttemptAndTap();
        const int id = play().spawnedStickId;
        CrashWithScore(1);
        RunUntil([&] { return PanelShown(4) || PanelShown(3); }, 6);
        if (PanelShown(3)) Click("NoThanks");
        RunUntil([&] { return PanelShown(4); }, 6);
        game().Seconds(2.5f);
        return id;
    }

private:
    int loadsBefore_ = 0;
};

TEST_F(StickSceneTest, BuyingStickOneForFiftyAndUsingItPutsItIntoTheNextAttempt) {
    Restart({60, nullptr, std::nullopt});
    OpenSticks();
    EXPECT_EQ(sticks().FocusedStick(), 0);
    EXPECT_EQ(ShownButton(), StickSceneController::kInUseButton);   // a new install plays stick 0
    EXPECT_EQ(sticks().coinsText->GetText(), "0060");

    // A swipe to the left by one slot settles on stick 1.
    const float y = sticks().carousel->object().rect()->CanvasRect().y + 150;
    game().Drag({600, y}, {600 - carousel().pageWidth, y}, 8);
    RunUntil([&] { return carousel().flingVelocity <= 0; }, 3);
    game().Frames(2);
    ASSERT_EQ(sticks().FocusedStick(), 1);
    EXPECT_EQ(ShownButton(), StickSceneController::kBuyButton);
    EXPECT_EQ(sticks().priceText->GetText(), "50");
    EXPECT_EQ(sticks().shownStick, 1);
    ASSERT_EQ(sticks().previewHolder->ChildCount(), 1u);   // the preview shows the focused stick
    EXPECT_EQ(sticks().previewHolder->Child(0)->name, "Stick_1");

    ASSERT_TRUE(Click("BuyButton"));
    EXPECT_EQ(Coins(), 10);
    EXPECT_EQ(Unlocked(), ",0,1,");
    EXPECT_EQ(sticks().coinsText->GetText(), "0010");
    EXPECT_EQ(ShownButton(), StickSceneController::kUseButton);
    EXPECT_EQ(engine().prefs().GetInt(keys::kStickId.name, -99), -99);   // bought, not yet in use

    UseFocusedAndPlay();
    EXPECT_EQ(engine().prefs().GetInt(keys::kStickId.name, -99), 1);
    EXPECT_EQ(NextAttemptStick(), 1);
}

TEST_F(StickSceneTest, TheRandomEntrySendsSticksOfTheUnlockedSetIntoPlay) {
    Restart({0, ",0,3,5,", 3});
    OpenSticks();
    EXPECT_EQ(sticks().FocusedStick(), 3);
    Focus(-1);
    EXPECT_EQ(ShownButton(), StickSceneController::kUseButton);   // owned without a purchase
    ASSERT_EQ(sticks().previewHolder->ChildCount(), 1u);
    EXPECT_EQ(sticks().previewHolder->Child(0)->name, "StickRandom");
    UseFocusedAndPlay();
    EXPECT_EQ(engine().prefs().GetInt(keys::kStickId.name, -99), -1);
    std::set<int> spawned;
    for (int i = 0; i < 6; ++i) spawned.insert(NextAttemptStick());
    for (int id : spawned) EXPECT_TRUE(id == 0 || id == 3 || id == 5) << id;
    EXPECT_GE(spawned.size(), 2u);
}

TEST_F(StickSceneTest, EachStickShowsTheButtonAndPriceItsStateCallsFor) {
    Restart({0, ",0,2,", 2});
    OpenSticks();
    struct Case { int stick, button; const char* price; };
    const Case cases[] = {{-1, StickSceneController::kUseButton, nullptr}, {0, StickSceneController::kUseButton, nullptr},
                          {1, StickSceneController::kBuyButton, "50"},     {2, StickSceneController::kInUseButton, nullptr},
                          {3, StickSceneController::kBuyButton, "100"},    {33, StickSceneController::kBuyButton, "100"}};
    for (const Case& c : cases) {
        Focus(c.stick);
        ASSERT_EQ(sticks().FocusedStick(), c.stick);
        EXPECT_EQ(ShownButton(), c.button) << c.stick;
        if (c.price) {
            EXPECT_EQ(sticks().priceText->GetText(), c.price) << c.stick;
        }
    }
    EXPECT_EQ(carousel().pageCount, 35);   // the random entry and sticks 0 .. 33, nothing past the last
    Focus(40);
    EXPECT_EQ(sticks().FocusedStick(), 33);
}

TEST_F(StickSceneTest, PurchasesChargeOnceAndNeverMoreThanTheBalanceHas) {
    struct Case { int coins; int stick; bool bought; int coinsAfter; };
    const Case cases[] = {
        {75, 2, true, 0},              // exactly the price
        {74, 2, false, 74},            // one coin short: the popup, nothing taken
        {-50, 1, false, -50},          // a negative balance buys nothing
        {INT_MAX, 3, true, INT_MAX - 100},
    };
    for (const Case& c : cases) {
        Restart({c.coins, nullptr, std::nullopt});
        OpenSticks();
        Focus(c.stick);
        ASSERT_TRUE(Click("BuyButton"));
        EXPECT_EQ(Coins(), c.coinsAfter) << c.coins;
        EXPECT_EQ(Unlocked() == ",0," + std::to_string(c.stick) + ",", c.bought) << c.coins << " " << Unlocked();
        EXPECT_EQ(PopupShown(), !c.bought) << c.coins;
        EXPECT_EQ(ShownButton(), c.bought ? StickSceneController::kUseButton : StickSceneController::kBuyButton);
    }
}

TEST_F(StickSceneTest, TwoPressesOfBuyInOneFrameChargeOnce) {
    Restart({500, nullptr, std::nullopt});
    OpenSticks();
    Focus(4);
    Button* buy = Find("BuyButton");
    ASSERT_NE(buy, nullptr);
    engine().ui.ClickButton(*buy);
    engine().ui.ClickButton(*buy);
    game().Frame();
    EXPECT_EQ(Coins(), 400);
    EXPECT_EQ(Unlocked(), ",0,4,");
}

TEST_F(StickSceneTest, APressWhileTheCarouselMovesIsDropped) {
    Restart({500, nullptr, std::nullopt});
    OpenSticks();
    Focus(4);
    carousel().flingVelocity = 2;
    carousel().inputEnabled = false;   // held in motion for the test
    ASSERT_TRUE(sticks().RunButtonAction({-1, StickSceneController::kActionBuy, 0, nullptr}) == false);
    EXPECT_EQ(Coins(), 500);
    EXPECT_EQ(GlobalHelper::UnlockedSticks(), ",0,");
}

TEST_F(StickSceneTest, TheUnlockIsOnDiskWithTheCoinsItCost) {
    Restart({100, nullptr, std::nullopt});
    OpenSticks();
    Focus(1);
    ASSERT_TRUE(Click("BuyButton"));
    game().WaitForSaves();
    KeyValueStore onDisk(game().files(), dataDir() + "/prefs.store");
    ASSERT_TRUE(onDisk.Load());
    EXPECT_EQ(onDisk.GetInt(keys::kCoins.name, -1), 50);
    EXPECT_EQ(onDisk.GetString(keys::kStickUnlocked.name, ""), ",0,1,");
}

TEST_F(StickSceneTest, GarbledSavedValuesReadAsTheDefaults) {
    Restart({100, ",999,-3,abc,", 999});
    OpenSticks();
    EXPECT_EQ(sticks().currentStick, 0);
    EXPECT_EQ(sticks().FocusedStick(), 0);
    EXPECT_EQ(ShownButton(), StickSceneController::kInUseButton);   // stick 0 is always owned
    Focus(3);
    EXPECT_EQ(ShownButton(), StickSceneController::kBuyButton);
    ASSERT_TRUE(Click("BuyButton"));
    EXPECT_EQ(Unlocked(), ",999,-3,abc,3,");
    EXPECT_EQ(Coins(), 0);

    Restart({0, "garbage", -7});
    OpenSticks();
    EXPECT_EQ(sticks().FocusedStick(), 0);
    EXPECT_EQ(ShownButton(), StickSceneController::kInUseButton);
}

TEST_F(StickSceneTest, AVideoFromThePopupPaysOnceAndNeverWrapsTheBalance) {
    Restart({INT_MAX - 5, nullptr, std::nullopt});
    SetVideoReady(true);
    OpenSticks();
    sticks().ShowPopup(0);
    ASSERT_TRUE(Click("VideoBtn"));
    ads().Send(AdFormat::RewardedVideo, "incentivized_result_complete");
    ads().Send(AdFormat::RewardedVideo, "incentivized_result_complete");   // a repeated event pays nothing
    game().Frame();
    EXPECT_EQ(Coins(), INT_MAX);
    EXPECT_FALSE(PopupShown());
}

// Escape, Back and pad B close the popup first and leave the scene for home next, each visit.
TEST_F(StickSceneTest, TheBackKeysCloseThePopupThenGoHome) {
    for (Key key : {Key::Escape, Key::GamepadB, Key::Back}) {
        SCOPED_TRACE(static_cast<int>(key));
        OpenSticks();
        sticks().ShowPopup(0);
        PressKey(key);
        EXPECT_FALSE(PopupShown());
        EXPECT_EQ(engine().scenes.ActiveName(), "StickScene");
        PressKey(key);
        EXPECT_TRUE(BackHome());
        EXPECT_EQ(Unlocked(), "(missing)");   // stepping out buys and changes nothing
    }
}

// The arrows step one stick at a time, stop at either end, and leave the carousel alone while
// the popup is up.
TEST_F(StickSceneTest, TheArrowKeysStepThroughTheSticks) {
    OpenSticks();
    struct Step { Key key; int focused; };
    const int last = carousel().lastItem;
    const Step steps[] = {{Key::Right, 1}, {Key::Right, 2}, {Key::Left, 1}, {Key::Left, 0}, {Key::Left, -1}, {Key::Left, -1}};
    for (const Step& s : steps) {
        PressKey(s.key);
        EXPECT_EQ(sticks().FocusedStick(), s.focused);
        EXPECT_EQ(sticks().shownStick, s.focused);   // the preview follows
    }
    Focus(last);
    PressKey(Key::Right);
    EXPECT_EQ(sticks().FocusedStick(), last);
    sticks().ShowPopup(0);
    PressKey(Key::Left);
    EXPECT_EQ(sticks().FocusedStick(), last);
}

// A press on a stick in the carousel brings it into focus, as a swipe to it would; the sticks
// beside the focus show whole, their price tags inside the screen; a press on a moving list is
// dropped.
TEST_F(StickSceneTest, APressOnAStickBringsItIntoFocus) {
    OpenSticks();
    auto slotOf = [&](int stick) -> Object* {
        for (const Ref<Object>& page : carousel().pages)
            if (page && page->name == std::to_string(stick - carousel().firstItem) && page->ChildCount() > 0) return page->Child(0);
        return nullptr;
    };
    for (const int stick : {2, 1, -1, 1}) {
        SCOPED_TRACE(stick);
        Object* slot = slotOf(stick);
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->Get<Button>(), nullptr);
        game().Tap(ButtonCentre(*slot->Get<Button>()));
        game().Frames(3);
        EXPECT_EQ(sticks().FocusedStick(), stick);
        EXPECT_EQ(sticks().shownStick, stick) << "the preview follows";
    }
    // Two either side of stick 3, all for sale: each price tag lies on the screen.
    Focus(3);
    game().Frames(10);   // the pages around it are built
    for (const int stick : {1, 2, 4, 5}) {
        SCOPED_TRACE(stick);
        Object* slot = slotOf(stick);
        ASSERT_NE(slot, nullptr);
        const Object* tag = slot->FindChild("Locked");
        ASSERT_TRUE(tag && tag->transform.LocalScale().x == 1) << "a stick for sale shows its price";
        const Rect r = tag->rect()->CanvasRect();
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.width, kCanvasWidth);
    }
    carousel().flingVelocity = 2;
    carousel().inputEnabled = false;   // held in motion for the test
    sticks().RunButtonAction({-1, StickSceneController::kActionFocusSlot, 5, nullptr});
    EXPECT_EQ(sticks().FocusedStick(), 3) << "the release of a swipe begun on a stick is the swipe's";
}

}  // namespace
}  // namespace ts::test
