// The game in a landscape window: the layout of a 3:4 column, and presses from the window's
// pixels through the viewport, as the window backend hands them in.
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "support/main_scene_fixture.h"
#include "menus/ui_query.h"
#include "platform/engine/ui.h"
#include "platform/store/key_value_store.h"
#include "services/persisted_keys.h"

namespace ts::test {
namespace {

class LandscapeTest : public MainSceneTest {
protected:
    void BeforeStart() override {
        HeadlessOptions o;
        o.screenWidth = 1280;
        o.screenHeight = 720;
        StartGame(o);
    }
    // A press and release at a pixel of the whole window (origin lower-left).
    void TapWindow(Vec2 windowPixels) {
        const Vec2 at = engine().viewport.ToPlayArea(windowPixels);
        engine().input.PointerPress(at);
        game().Frame();
        engine().input.PointerRelease(at);
        game().Frame();
    }
    Vec2 WindowPixelsOf(const std::string& button) {
        const Vec2 canvas = ButtonCentre(*Find(button));
        return game().CanvasToPixels(canvas) + Vec2(static_cast<float>(engine().viewport.x), 0);
    }
    void ReachReady() {
        TapWindow(WindowPixelsOf("HomePlayButton"));
        RunUntil([&] { return play().playPhase == 0; }, 5);
        ASSERT_EQ(main().gameState, MainController::kReady);
    }
};

TEST_F(LandscapeTest, TheLayoutIsThePortraitColumns) {
    EXPECT_EQ(engine().screen.width, 540);
    EXPECT_EQ(engine().screen.height, 720);
    EXPECT_NEAR(engine().screen.CanvasHeight(), 1024.f * 4 / 3, 1);
}

TEST_F(LandscapeTest, AButtonInTheColumnIsHitFromTheWindowsPixels) {
    ASSERT_NE(Find("HomePlayButton"), nullptr);
    ReachReady();
}

// A press in a bar is outside every button: it counts as a tap when nothing lies in the middle
// of the play area, as a key does.
TEST_F(LandscapeTest, APressInABarTapsThePlayUnlessAPanelCoversTheMiddle) {
    engine().prefs().SetInt(keys::kWorld.name, 1);   // a level world: no free hint, the panel opens
    ReachReady();
    ASSERT_TRUE(Click("HintButton"));
    ASSERT_TRUE(play().hintPanel->ActiveSelf());
    TapWindow({40, 360});
    EXPECT_EQ(main().gameState, MainController::kReady);
    ASSERT_TRUE(Click("HintClose"));
    TapWindow({1240, 700});
    EXPECT_EQ(main().gameState, MainController::kRunning);
}

}  // namespace
}  // namespace ts::test
