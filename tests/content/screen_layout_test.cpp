// Every screen in every language, laid out with the real fonts on the smallest and the tallest
// phone: no text larger than its box, over a neighbour or under a button, nothing past its card.
#ifdef TS_HAVE_SDL
#include "support/main_scene_fixture.h"

#include "screen_tour.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui_builder.h"
#include "services/localization.h"
#include "support/window/screen_layout.h"
#include "support/window/test_fonts.h"

#include <fmt/format.h>

#include <algorithm>

namespace ts::test {
namespace {

class ScreenLayoutTest : public MainSceneTest, public ::testing::WithParamInterface<Vec2> {
protected:
    void BeforeStart() override {
        StartGameOnScreen(GetParam());
        SaveVeteran(8, 140);
    }
};

TEST_P(ScreenLayoutTest, EveryScreenFitsInEveryLanguage) {
    FontSet fonts;
    ASSERT_TRUE(OpenTestFonts(fonts));
    ASSERT_TRUE(HasTestCjkFont(fonts));   // else the Chinese and Japanese screens are measured in boxes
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

// The check itself, on a small screen made to hold each fault once, beside labels that are fine.
class LayoutFaultsTest : public GameTest {};

TEST_F(LayoutFaultsTest, EachKindOfFaultIsNamedAndCleanLabelsAreNot) {
    FontSet fonts;
    ASSERT_TRUE(OpenTestFonts(fonts));
    StartGame();
    World& w = engine().world;
    using namespace ui;
    Object& canvas = MakeCanvas(w, "Ui", 0);
    Object& panel = Node(w, &canvas, "Panel", Fill());
    MakeText(w, &panel, "Fine", At({0.5f, 0.5f}, {0, 600}, {600, 100}), "Play", 44);
    MakeText(w, &panel, "TooLong", At({0.5f, 0.5f}, {0, 400}, {200, 60}), "Supercalifragilistic", 44).minFontSize = 40;
    MakeText(w, &panel, "Shrinks", At({0.5f, 0.5f}, {0, 250}, {300, 60}), "Supercalifragilistic", 44);   // down to 0.6
    MakeText(w, &panel, "Under", At({0.5f, 0.5f}, {0, 100}, {600, 100}), "Join the room", 44);
    MakeTextButton(w, &panel, "Closer", At({0.5f, 0.5f}, {120, 100}, {100, 100}), Color::White(), "", 40, 50);
    Image& card = MakeRoundedImage(w, &panel, "Card", At({0.5f, 0.5f}, {0, -300}, {400, 300}), Color::White());
    MakeText(w, &card.object(), "Inside", Fill({20, 20}, {20, 20}), "ok", 40);
    MakeImage(w, &card.object(), "Spills", At({1, 0.5f}, {40, 0}, {120, 60}), Color::White());
    MakeText(w, &panel, "OffScreen", At({0, 0.5f}, {0, -600}, {300, 80}), "Edge", 44);
    game().Frame();

    ScreenLayout layout(fonts);
    const std::vector<std::string> faults = layout.Faults(w, {540, 960});
    auto named = [&](const std::string& what) {
        return std::count_if(faults.begin(), faults.end(), [&](const std::string& f) { return f.find(what) != std::string::npos; });
    };
    EXPECT_EQ(named("Panel/TooLong: \"Supercalifragilistic\" needs"), 1);
    EXPECT_EQ(named("Panel/Under runs under Ui/Panel/Closer"), 1);
    EXPECT_EQ(named("Card/Spills: drawn outside its card"), 1);
    EXPECT_EQ(named("Panel/OffScreen: runs off the screen"), 1);
    for (const char* clean : {"Panel/Fine", "Panel/Shrinks", "Card/Inside"}) EXPECT_EQ(named(clean), 0) << clean;
    EXPECT_EQ(faults.size(), 4u) << ::testing::PrintToString(faults);
}

// The smallest phone and the tallest one.
INSTANTIATE_TEST_SUITE_P(Phones, ScreenLayoutTest, ::testing::Values(Vec2{360, 640}, Vec2{1080, 2400}));

}  // namespace
}  // namespace ts::test
#endif
