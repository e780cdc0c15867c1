// The world list, the level grid, the not-enough-coins popup and the store with its done marks
// in a real window (a private Xvfb) in English, Japanese and Russian, saved under
// build/<preset>/artifacts/ and checked for labels that were really drawn.
#ifdef TS_HAVE_SDL
#include "content/game_content.h"
#include "content/statics.h"
#include "gameplay/main_controller.h"
#include "platform/ads/scripted_ads.h"
#include "platform/store/key_value_store.h"
#include "scenes/level_scene_controller.h"
#include "scenes/load_scene_manager.h"
#include "scenes/store_scene_controller.h"
#include "menus/ui_query.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"
#include "support/window/screen_test.h"

#include <filesystem>
#include <functional>

namespace ts::test {

namespace {

// The parameter is the language code that the test stores as the game language and puts into its
// picture names.
class SelectionScreensTest : public ScreenTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Clicks the button through the UI by its name, not by a tap at a position, so a list that has
    // scrolled or is still growing in does not change where the press lands. The lookup is
    // repeated for up to 300 frames because scenes and list rows appear some frames after the
    // press that asked for them.
    void Press(const std::string& name) {
        Button* b = nullptr;
        FramesUntil([&] { return (b = FindButtonByName(engine().world, name)) != nullptr; }, 300);
        ASSERT_NE(b, nullptr) << name;
        engine().ui.ClickButton(*b);
        Frames(1);
    }
    // Glyphs in a vivid colour (prices, marks) on the dark ground.
    static bool Vivid(Picture::Rgb c) { return std::max({c.r, c.g, c.b}) > 150; }
    // The sea's teal in the bottom tenth of the screen, where no list or card reaches.
    static bool Sea(Picture::Rgb c) { return c.b > c.r + 60 && c.g > c.r + 50; }
    // A whole percentage, rounded down: 80.9% of the band in teal gives 80 and fails a check for
    // more than 80. A picture under 10 pixels high has a band of 0 rows, and the max keeps the
    // division defined.
    static int SeaShare(const Picture& p) {
        const int band = p.height / 10;
        return 100 * p.CountWhere(0, p.height - band, p.width, p.height, Sea) / std::max(1, p.width * band);
    }
    // Splits at the first slash: "World1/Text" finds World1, then its child Text, while
    // "BackUpButton" has no slash and gives the object itself. An absent root gives null.
    Object* Named(const char* path) {
        const std::string s(path);
        const size_t slash = s.find('/');
        Object* root = engine().world.Find(s.substr(0, slash));
        return root && slash != std::string::npos ? root->FindChild(s.substr(slash + 1)) : root;
    }
};

TEST_P(SelectionScreensTest, TheSelectionAndStoreScreensAreDrawnWithTheirLabels) {
    const std::string language = GetParam();
    Open();
    KeyValueStore& prefs = engine().prefs();
    prefs.SetString(keys::kGameLanguage.name, language);
    // 40 coins with world 1 as the highest bought leaves world 2 for sale at 50, which the popup
    // step below depends on.
    prefs.SetInt(keys::kCoins.name, 40);
    prefs.SetInt(keys::kWorldMax.name, 1);
    prefs.SetInt(keys::kWorld.name, 1);
    // Marks the level hint as seen, so world 1 does not blink while its colours are being
    // measured.
    prefs.SetInt(keys::kHelpLevelUsed.name, 1);
    StartFromIntro();
    ASSERT_TRUE(MainController::Instance);
    // Level 7 is current and 23 is the highest open, hence the title "01-007" and Level24 as the
    // first locked button.
    GlobalHelper::SaveWorldRecord(1, 7, 23, 0);
    Wait(0.3f);

    Press("HomeLevels");
    // World3 is the last row of the list, so once it exists the rows before it can be measured
    // too.
    FramesUntil([&] { return engine().world.Find("World3") != nullptr; });
    Wait(0.3f);
    Picture worlds = Shot(fmt::format("level_worlds_{}.png", language));
    EXPECT_GT(Ink(worlds, Named("WorldsHeader/Title")), 150);
    EXPECT_GT(Ink(worlds, Named("World1/Text"), Vivid), 150);
    EXPECT_GT(Ink(worlds, Named("World0/Caption"), Vivid), 100);
    EXPECT_GT(Ink(worlds, Named("World2/Unlock"), Vivid), 40);
    EXPECT_GT(Ink(worlds, Named("Coins/CoinLabel")), 100);
    EXPECT_GT(SeaShare(worlds), 80);

    // World 1 is already bought, so this press opens its levels and spends nothing.
    Press("World1");
    FramesUntil([&] { return engine().world.Find("Level24") != nullptr; });
    Wait(0.3f);
    Picture levels = Shot(fmt::format("level_grid_{}.png", language));
    EXPECT_EQ(LevelSceneController::Instance->levelTitleText->GetText(), "01-007");
    EXPECT_GT(Ink(levels, Named("LevelsHeader/Title")), 150);
    EXPECT_GT(Ink(levels, Named("LevelsHeader/Caption")), 30);
    EXPECT_GT(Ink(levels, Named("Level3/Text")), 40);
    EXPECT_GT(Ink(levels, Named("Level7/Text"), Vivid), 40);   // the current level: row colour on white
    EXPECT_GT(Ink(levels, Named("Level24/Locked")), 20);
    EXPECT_GT(SeaShare(levels), 80);

    Press("LevelsBackButton");
    Wait(0.2f);
    Press("World2");   // 50 coins, 40 held
    Wait(0.3f);
    Picture popup = Shot(fmt::format("level_popup_{}.png", language));
    ASSERT_TRUE(LevelSceneController::Instance->popup->ActiveInHierarchy());
    EXPECT_GT(Ink(popup, Named("NotEnoughCoins/Title")), 150);
    EXPECT_GT(Ink(popup, Named("NotEnoughCoins/Help")), 60);
    EXPECT_GT(Ink(popup, Named("VideoBtn/Text")), 100);

    Press("PopupClose");
    Press("BackButton");
    // The active scene's name alone is not enough: the next press needs the home panel's store
    // button to be there.
    FramesUntil([&] { return engine().scenes.ActiveName() == "MainScene" && FindButtonByName(engine().world, "HomeStore"); });
    Press("HomeStore");
    FramesUntil([&] { return StoreSceneController::Instance != nullptr; });
    Frames(2);   // its buttons start listening
    Press("BackUpButton");
    Press("RestoreButton");
    Wait(0.4f);
    Picture store = Shot(fmt::format("store_done_{}.png", language));
    EXPECT_GT(Ink(store, Named("Title")), 150);
    EXPECT_GT(Ink(store, Named("ProgressCard/Heading")), 150);
    EXPECT_GT(Ink(store, Named("BackUpButton/Text")), 100);
    EXPECT_GT(Ink(store, Named("RestoreButton/Text")), 100);
    EXPECT_GT(SeaShare(store), 80);
    // The done marks: a white check on each disc.
    EXPECT_GT(Ink(store, Named("BackUpButton")), 400);
    EXPECT_GT(Ink(store, Named("RestoreButton")), 400);
    // Ink counts show that something is drawn but not which picture, so the sprite itself is
    // compared as well.
    const auto done = engine().resources.LoadSprite(StoreSceneController::kDoneSprite);
    EXPECT_EQ(Named("BackUpButton")->Get<Image>()->sprite, done);
    EXPECT_EQ(Named("RestoreButton")->Get<Image>()->sprite, done);
}

// Each code runs the whole walk once and saves its own set, such as level_grid_JP.png, so no
// language overwrites another's pictures.
INSTANTIATE_TEST_SUITE_P(Languages, SelectionScreensTest, ::testing::Values("EN", "JP", "RU"));

}  // namespace
}  // namespace ts::test
#endif
