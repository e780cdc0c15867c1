// Every screen in every language, laid out with the real fonts on the smallest and the tallest
// phone: no text larger than its box, over a neighbour or under a button, nothing past its card.
#ifdef TS_HAVE_SDL
#include "main_scene_fixture.h"

#include "main_scene/screen_tour.h"
#include "platform/engine/engine.h"
#include "services/localization.h"
#include "support/window/screen_layout.h"

#include <fmt/format.h>

namespace ts::test {
namespace {

class ScreenLayoutTest : public MainSceneTest, public ::testing::WithParamInterface<Vec2> {
protected:
    void BeforeStart() override {
        HeadlessOptions options;
        options.screenWidth = static_cast<int>(GetParam().x);
        options.screenHeight = static_cast<int>(GetParam().y);
        StartGame(options);
        SaveVeteran(8, 140);
    }
};

TEST_P(ScreenLayoutTest, EveryScreenFitsInEveryLanguage) {
    FontSet fonts;
    std::string error;
    if (!fonts.Open(error)) GTEST_SKIP() << error;
    ScreenLayout layout(fonts);
    ScreenTour tour(engine(), [this] { game().Frame(); });
    const Vec2 screen = GetParam();
    std::vector<std::string> faults;
    // Scene by scene, each in every language: a scene is loaded once.
    std::string scene;
    std::vector<const TourStop*> group;
    auto walk = [&] {
        for (int lang = 0; lang < kLanguageCount; ++lang) {
            tour.SetLanguage(lang);
            for (const TourStop* stop : group) {
                tour.Visit(*stop);
                for (const std::string& f : layout.Faults(engine().world, screen))
                    faults.push_back(fmt::format("{} {} {}: {}", stop->name, LanguageCode(lang), fmt::format("{}x{}", screen.x, screen.y), f));
            }
        }
        group.clear();
    };
    for (const TourStop& stop : tour.Stops()) {
        if (stop.scene != scene && !group.empty()) walk();
        scene = stop.scene;
        group.push_back(&stop);
    }
    walk();
    std::string report;
    for (size_t i = 0; i < faults.size() && i < 400; ++i) report += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first ones:\n" << report;
}

// The smallest phone and the tallest one.
INSTANTIATE_TEST_SUITE_P(Phones, ScreenLayoutTest, ::testing::Values(Vec2{360, 640}, Vec2{1080, 2400}));

}  // namespace
}  // namespace ts::test
#endif
