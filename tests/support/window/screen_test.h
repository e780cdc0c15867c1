#pragma once
// What the screenshot tests of whole screens share: a fresh install per test, frames until a
// condition, a shot kept as an artifact, and the glyph pixels inside a label's rectangle.
#include "content/game_content.h"
#include "content/statics.h"
#include "gameplay/main_controller.h"
#include "platform/ads/scripted_ads.h"
#include "platform/store/key_value_store.h"
#include "scenes/load_scene_manager.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"
#include "platform/engine/ui.h"
#include "platform/engine/viewport.h"
#include "support/window/display_fixture.h"

#include <filesystem>
#include <functional>
#include <string>

namespace ts::test {

class ScreenTest : public DisplayTest {
protected:
    void SetUp() override {
        ResetGameStatics();
        DisplayTest::SetUp();
    }
    void TearDown() override {
        DisplayTest::TearDown();
        ResetGameStatics();
    }
    // A window of that size with a player who has played a little (plays, coins, a second stick),
    // the game started as StartFromIntro starts it.
    ScriptedAds& OpenVeteranGame(Vec2 size, int plays, int coins) {
        WindowOptions window;
        window.width = static_cast<int>(size.x);
        window.height = static_cast<int>(size.y);
        Open(window);
        KeyValueStore& prefs = engine().prefs();
        prefs.SetInt(keys::kPlayTimes.name, plays);
        prefs.SetInt(keys::kCoins.name, coins);
        prefs.SetString(keys::kStickUnlocked.name, ",0,3,");
        return StartFromIntro();
    }
    // The game of the window opened (its saved state written), from its opening scene into the
    // main scene; the adverts are scripted, with a video ready.
    ScriptedAds& StartFromIntro() {
        ScriptedAds* ads = nullptr;
        GlobalHelper::backends.makeAds = [&ads] {
            auto made = std::make_unique<ScriptedAds>();
            ads = made.get();
            ads->available[AdFormat::RewardedVideo] = true;
            return std::unique_ptr<AdService>(std::move(made));
        };
        RegisterGameContent(engine());
        StartGame(engine());
        FramesUntil([&] {
            return engine().scenes.ActiveName() == "MainScene" && LoadSceneManager::Instance &&
                   LoadSceneManager::Instance->completedLoads > 0 && MainController::Instance;
        });
        EXPECT_NE(ads, nullptr);
        return *ads;
    }
    void FramesUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    }
    void Wait(float seconds) {
        const double until = engine().time.Elapsed() + seconds;
        FramesUntil([&] { return engine().time.Elapsed() >= until; });
    }
    // The screen as drawn now, kept under the build's artifacts folder.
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
    // Glyphs are drawn light (or gold) on darker ground.
    static bool Light(Picture::Rgb c) { return c.r > 160 && c.g > 160 && c.b > 160; }
    static bool Gold(Picture::Rgb c) { return c.r > 200 && c.g > 150 && c.b < 140; }
    // Pixels passing `test` inside the object's rectangle; -1 for an object without one.
    int Ink(const Picture& p, const Object* o, bool (*test)(Picture::Rgb) = Light) {
        if (!o || !o->rect()) return -1;
        const Rect r = o->rect()->CanvasRect();
        // The canvas spans the play area, which a wide window shows as a centred column.
        const Viewport area = Viewport::Fit(p.width, p.height);
        const float k = static_cast<float>(area.width) / kCanvasWidth;
        const int x0 = area.x + static_cast<int>(r.x * k), x1 = area.x + static_cast<int>((r.x + r.width) * k);
        const int bottom = p.height - area.y;
        const int y1 = bottom - static_cast<int>(r.y * k), y0 = bottom - static_cast<int>((r.y + r.height) * k);
        return p.CountWhere(x0, y0, x1, y1, test);
    }
};

}  // namespace ts::test
