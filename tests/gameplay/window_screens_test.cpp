// The main scene's screens in a real window (a private Xvfb): home, the in-game display, the
// continue offer, the result and the language list, saved under build/artifacts/ and checked
// for labels that were really drawn.
#ifdef TS_HAVE_SDL
#include "content/game_content.h"
#include "content/statics.h"
#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "platform/ads/scripted_ads.h"
#include "platform/store/key_value_store.h"
#include "scenes/load_scene_manager.h"
#include "menus/ui_query.h"
#include "support/window/screen_test.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

#include <filesystem>
#include <functional>

namespace ts::test {

namespace {

// Drives one game session from screen to screen and, at each stop, saves a picture and measures
// how much was drawn inside a label's area. The stops depend on each other: play starts from home,
// the failed attempt brings up the offer, and refusing it leads to the result. Buttons are clicked
// by name, while the score, the failure and the last panel changes come from direct calls on the
// controllers. The whole route is repeated for three window sizes.
class WindowScreensTest : public ScreenTest, public ::testing::WithParamInterface<Vec2> {
protected:
    // The ASSERT leaves this helper and not the test: a missing button is recorded as a failure,
    // and the test body carries on with its next step.
    void Press(const std::string& name) {
        Button* b = FindButtonByName(engine().world, name);
        ASSERT_NE(b, nullptr) << name;
        engine().ui.ClickButton(*b);
    }
    // Press and release fall in different frames, so the game runs one frame with the pointer held
    // down. In a 540x960 window the point is (270, 432).
    void Tap() {
        const Vec2 p{static_cast<float>(engine().screen.width) * 0.5f, static_cast<float>(engine().screen.height) * 0.45f};
        engine().input.PointerPress(p);
        Frames(1);
        engine().input.PointerRelease(p);
        Frames(1);
    }
    // The path starts below the panel: In(3, "Box/Title") looks for Title under Box in panels[3].
    // The index must be below the number of panels.
    Object* In(int panel, const char* path) { return main().panels[static_cast<size_t>(panel)]->FindChild(path); }
    MainController& main() { return *MainController::Instance; }
};

TEST_P(WindowScreensTest, TheMainScreensAreDrawnWithTheirLabels) {
    OpenVeteranGame(GetParam(), 6, 40);
    // The size goes into each picture's name, so the three parameter runs do not overwrite one
    // another's files.
    const std::string size = fmt::format("{}x{}", GetParam().x, GetParam().y);
    ASSERT_TRUE(MainController::Instance);
    Wait(0.5f);
    Picture home = Shot(fmt::format("main_home_{}.png", size));
    EXPECT_GT(Ink(home, In(1, "Title")), 200);
    EXPECT_GT(Ink(home, In(1, "Tagline")), 20);

    Press("HomePlayButton");
    FramesUntil([&] { return PlayerController::Instance->playPhase == 0; });
    Tap();
    ASSERT_EQ(main().gameState, MainController::kRunning);
    PlayerController& play = *PlayerController::Instance;
    while (ScoreManager::Instance->score < 7) ScoreManager::Instance->AddScore(1);
    play.stickBlock->SetCellState(BlockManager::kRaising);
    Picture hud = Shot(fmt::format("main_ingame_{}.png", size));
    EXPECT_GT(Ink(hud, &play.remainingLabel->object()), 100);

    play.FailAttempt();
    FramesUntil([&] { return main().panels[3]->ActiveInHierarchy(); });
    Wait(0.7f);
    Picture offer = Shot(fmt::format("main_continue_{}.png", size));
    EXPECT_GT(Ink(offer, In(3, "Box/Title")), 100);
    EXPECT_GT(Ink(offer, In(3, "Box/ContinueSecondary/Price"), Gold), 0);

    Press("NoThanks");
    FramesUntil([&] { return main().panels[4]->ActiveInHierarchy(); });
    // The longest pause of the test, 2.2 s against 0.5 to 0.8 s before the other pictures that
    // wait.
    Wait(2.2f);
    Picture result = Shot(fmt::format("main_result_{}.png", size));
    EXPECT_GT(Ink(result, &main().resultHeader->object()), 20);
    EXPECT_GT(Ink(result, &main().recordLabel->object(), Gold), 50);
    EXPECT_GT(Ink(result, In(4, "Box/ResultPlayButton/Text")), 50);

    main().OpenPanel(PanelFlow::Home);
    main().OpenPanel(PanelFlow::LanguageList);
    Wait(0.8f);
    Picture languages = Shot(fmt::format("main_languages_{}.png", size));
    EXPECT_GT(Ink(languages, In(6, "Header/Title")), 50);
    // Searched by name in the whole world, not under panel 6; the ASSERT guards the use of row
    // that follows.
    const Object* row = engine().world.Find("LanguageRow");
    ASSERT_NE(row, nullptr);
    EXPECT_GT(Ink(languages, row->FindChild("Text")), 50);
}

// A phone, a tall phone and a 3:4 tablet.
INSTANTIATE_TEST_SUITE_P(Screens, WindowScreensTest, ::testing::Values(Vec2{540, 960}, Vec2{540, 1170}, Vec2{768, 1024}));

}  // namespace
}  // namespace ts::test
#endif
