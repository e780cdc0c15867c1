// The stick carousel with its preview in a real window (a private Xvfb), in English, Japanese and
// Russian: saved under build/artifacts/ and checked for labels, the price and the models drawn.
#ifdef TS_HAVE_SDL
#include "content/game_content.h"
#include "content/statics.h"
#include "gameplay/main_controller.h"
#include "platform/store/key_value_store.h"
#include "scenes/load_scene_manager.h"
#include "scenes/stick_scene_controller.h"
#include "menus/ui_query.h"
#include "services/localization_service.h"
#include "services/persisted_keys.h"
#include "support/window/screen_test.h"

#include <filesystem>
#include <functional>

namespace ts::test {
namespace {

class StickScreensTest : public ScreenTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Stick 2's green body, far from the navy sky and the teal sea.
    static bool Green(Picture::Rgb c) { return c.g > 110 && c.r < 110 && c.b < 110; }
};

TEST_P(StickScreensTest, TheCarouselAndPreviewAreDrawnWithTheirLabels) {
    Open();
    KeyValueStore& prefs = engine().prefs();
    prefs.SetInt(keys::kCoins.name, 140);
    prefs.SetString(keys::kStickUnlocked.name, ",0,1,");
    RegisterGameContent(engine());
    LocalizationService::SetLanguage(GetParam());
    StartGame(engine());
    FramesUntil([&] { return MainController::Instance && LoadSceneManager::Instance && LoadSceneManager::Instance->completedLoads > 0; });
    const int loads = LoadSceneManager::Instance->completedLoads;
    Button* sticks = FindButtonByName(engine().world, "HomeSticks");
    ASSERT_NE(sticks, nullptr);
    engine().ui.ClickButton(*sticks);
    FramesUntil([&] { return StickSceneController::Instance && LoadSceneManager::Instance->completedLoads > loads; });
    StickSceneController& scene = *StickSceneController::Instance;
    VexaPanelMakerX& list = *scene.carousel;
    list.ScrollBy(-static_cast<float>(2 - scene.FocusedStick()) * list.pageWidth);   // stick 2: for sale
    list.Snap();
    FramesUntil([&] { return scene.shownStick == 2; }, 10);
    Frames(40);   // the entrance has settled

    Picture shot = Shot(fmt::format("stick_carousel_{}.png", GetParam()));
    const Object* ui = engine().world.Find("StickUi");
    ASSERT_NE(ui, nullptr);
    EXPECT_GT(Ink(shot, ui->FindChild("TopBar/Title"), Light), 150);
    EXPECT_GT(Ink(shot, ui->FindChild("TopBar/Coins/CoinLabel"), Light), 60);
    EXPECT_GT(Ink(shot, ui->FindChild("Actions/BuyButton/Text"), Light), 80);
    EXPECT_GT(Ink(shot, &scene.priceText->object(), Gold), 40);   // 75
    EXPECT_GT(Ink(shot, ui->FindChild("PreviewArea"), Green), 2000);   // the large stick
    EXPECT_GT(Ink(shot, ui->FindChild("CarouselBand"), Green), 100);   // and its slot
}

INSTANTIATE_TEST_SUITE_P(Languages, StickScreensTest, ::testing::Values("EN", "JP", "RU"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ts::test
#endif
