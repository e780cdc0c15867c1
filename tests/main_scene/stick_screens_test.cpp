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
#include "support/window/display_fixture.h"

#include <filesystem>
#include <functional>

namespace ts::test {
namespace {

// Writes a small save, starts the game in one language, goes from home to the stick scene by its
// button and scrolls the carousel to stick 2. One picture is then taken, and pixels of a given
// colour are counted inside the areas of the labels and models. Save and language are set before
// StartGame, and each scene change is waited for through the scene manager's count of completed
// loads. The game's statics are reset around every run.
class StickScreensTest : public DisplayTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The statics are reset before the display comes up and, in TearDown, after it has gone, so
    // one language's run leaves no instances to the next.
    void SetUp() override {
        ResetGameStatics();
        DisplayTest::SetUp();
    }
    void TearDown() override {
        DisplayTest::TearDown();
        ResetGameStatics();
    }
    // The condition is tested before each frame, so one that already holds costs no frame. Running
    // out of frames is not reported here: the caller's later checks have to notice it.
    void FramesUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    }
    // One frame runs first, so that changes made since the last one are in the picture.
    Picture Shot(const std::string& name) {
        const std::string dir = std::string(TS_TEST_BINARY_DIR) + "/artifacts";
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/" + name;
        Frames(1);
        EXPECT_TRUE(runtime().capture().CaptureToFile(path)) << path;
        Picture p;
        EXPECT_TRUE(p.Load(path)) << path;
        return p;
    }
    static bool Light(Picture::Rgb c) { return c.r > 160 && c.g > 160 && c.b > 160; }
    // Cannot overlap with Light: Gold needs blue below 140 and Light needs it above 160. A pixel
    // of (230, 180, 60) is Gold, and white is Light.
    static bool Gold(Picture::Rgb c) { return c.r > 200 && c.g > 150 && c.b < 140; }
    // Stick 2's green body, far from the navy sky and the teal sea.
    static bool Green(Picture::Rgb c) { return c.g > 110 && c.r < 110 && c.b < 110; }
    // A missing object or one without a rect gives -1, which fails every "greater than" check
    // instead of crashing the test.
    int Count(const Picture& p, const Object* o, bool (*test)(Picture::Rgb)) {
        if (!o || !o->rect()) return -1;
        const Rect r = o->rect()->CanvasRect();
        const float k = static_cast<float>(p.width) / kCanvasWidth;
        const int x0 = static_cast<int>(r.x * k), x1 = static_cast<int>((r.x + r.width) * k);
        // Canvas y grows upward and picture rows grow downward, so the rect's top edge becomes the
        // smaller row. With k = 0.5 and a picture 960 high, a rect at y 40 and 100 high covers
        // rows 890 to 940.
        const int y1 = p.height - static_cast<int>(r.y * k), y0 = p.height - static_cast<int>((r.y + r.height) * k);
        return p.CountWhere(x0, y0, x1, y1, test);
    }
};

TEST_P(StickScreensTest, TheCarouselAndPreviewAreDrawnWithTheirLabels) {
    Open();
    KeyValueStore& prefs = engine().prefs();
    prefs.SetInt(keys::kCoins.name, 140);
    // Stick 2 is left out of the unlocked list, so the carousel offers it with a price and a buy
    // button.
    prefs.SetString(keys::kStickUnlocked.name, ",0,1,");
    RegisterGameContent(engine());
    LocalizationService::SetLanguage(GetParam());
    StartGame(engine());
    FramesUntil([&] { return MainController::Instance && LoadSceneManager::Instance && LoadSceneManager::Instance->completedLoads > 0; });
    // Taken before the click, so that the wait below needs a further load to finish and cannot be
    // met by the one that brought up home.
    const int loads = LoadSceneManager::Instance->completedLoads;
    Button* sticks = FindButtonByName(engine().world, "HomeSticks");
    ASSERT_NE(sticks, nullptr);
    engine().ui.ClickButton(*sticks);
    FramesUntil([&] { return StickSceneController::Instance && LoadSceneManager::Instance->completedLoads > loads; });
    StickSceneController& scene = *StickSceneController::Instance;
    VexaPanelMakerX& list = *scene.carousel;
    // The distance is counted in pages from the focused stick, with the sign turned: from stick 0
    // it is -2 page widths, from stick 3 it would be +1.
    list.ScrollBy(-static_cast<float>(2 - scene.FocusedStick()) * list.pageWidth);   // stick 2: for sale
    list.Snap();
    FramesUntil([&] { return scene.shownStick == 2; }, 10);
    Frames(40);   // the entrance has settled

    Picture shot = Shot(fmt::format("stick_carousel_{}.png", GetParam()));
    const Object* ui = engine().world.Find("StickUi");
    ASSERT_NE(ui, nullptr);
    EXPECT_GT(Count(shot, ui->FindChild("TopBar/Title"), Light), 150);
    EXPECT_GT(Count(shot, ui->FindChild("TopBar/Coins/CoinLabel"), Light), 60);
    EXPECT_GT(Count(shot, ui->FindChild("Actions/BuyButton/Text"), Light), 80);
    EXPECT_GT(Count(shot, &scene.priceText->object(), Gold), 40);   // 75
    EXPECT_GT(Count(shot, ui->FindChild("PreviewArea"), Green), 2000);   // the large stick
    EXPECT_GT(Count(shot, ui->FindChild("CarouselBand"), Green), 100);   // and its slot
}

// The language code becomes the end of the test's name, where GoogleTest accepts letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, StickScreensTest, ::testing::Values("EN", "JP", "RU"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ts::test
#endif
