// Every screen in English, Japanese, Russian and Greek in a real window at a small phone, a
// common phone and a landscape desktop window: saved under build/artifacts/screens/ for a look,
// each with its main label really drawn and nothing drawn past its card or the screen.
#ifdef TS_HAVE_SDL
#include "content/game_content.h"
#include "screen_tour.h"
#include "platform/ads/scripted_ads.h"
#include "platform/store/key_value_store.h"
#include "scenes/load_scene_manager.h"
#include "services/global_helper.h"
#include "services/localization.h"
#include "services/persisted_keys.h"
#include "support/window/screen_layout.h"
#include "support/window/screen_test.h"
#include "support/window/test_fonts.h"

#include <fmt/format.h>

namespace ts::test {
namespace {

class EveryScreenShotsTest : public ScreenTest, public ::testing::WithParamInterface<Vec2> {
protected:
    static bool Drawn(Picture::Rgb c) { return Light(c) || Gold(c); }
};

TEST_P(EveryScreenShotsTest, EveryScreenIsDrawnInsideItsFrame) {
    OpenVeteranGame(GetParam(), 8, 140);
    const std::string size = fmt::format("{}x{}", GetParam().x, GetParam().y);
    FontSet fonts;
    ASSERT_TRUE(OpenTestFonts(fonts));
    ScreenLayout layout(fonts);
    ScreenTour tour(engine(), [this] { Frames(1); });
    const Vec2 screen{static_cast<float>(engine().screen.width), static_cast<float>(engine().screen.height)};
    std::filesystem::create_directories(std::string(TS_TEST_BINARY_DIR) + "/artifacts/screens");
    const Language languages[] = {Language::EN, Language::JP, Language::RU, Language::GR};
    for (const TourStop& stop : tour.Stops()) {
        for (Language lang : languages) {
            tour.SetLanguage(static_cast<int>(lang));
            tour.Visit(stop);
            const std::string code(LanguageCode(static_cast<int>(lang)));
            Picture shot = Shot(fmt::format("screens/{}_{}_{}.png", stop.name, code, size));
            const Object* title = stop.title();
            ASSERT_NE(title, nullptr) << stop.name;
            EXPECT_GT(Ink(shot, title, Drawn), 20) << stop.name << " " << code << ": " << PathOf(*title) << " is not drawn";
            for (const std::string& fault : layout.Faults(engine().world, screen))
                ADD_FAILURE() << stop.name << " " << code << " " << size << ": " << fault;
        }
    }
}

// The smallest phone, a common phone, and a desktop window on its side.
INSTANTIATE_TEST_SUITE_P(Windows, EveryScreenShotsTest, ::testing::Values(Vec2{360, 640}, Vec2{540, 960}, Vec2{1280, 720}));

}  // namespace
}  // namespace ts::test
#endif
