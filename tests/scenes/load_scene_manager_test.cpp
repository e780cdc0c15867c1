// The scene loader: the loading screen's label and bar through both phases, the hold times, the
// snapshot slide when there is no loading screen, the switching rule and the one-manager rule.
#include "menus/btn_manager.h"
#include "scenes/load_scene_manager.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ts::test {

namespace {

struct LoaderParts {
    Ref<Object> screen, hide;
    Ref<Text> label;
    Ref<Image> fill;
};

// A first scene with a manager (and, when asked, a loading screen) that loads "Target".
LoaderParts BuildLoaderScene(World& w, bool withScreen, float minShowMs, float firstExtraMs) {
    LoaderParts parts;
    Object& root = w.Create("Loader");
    root.Add<RectTransform>().Stretch();
    root.Add<Canvas>();
    auto& loader = root.Add<LoadSceneManager>();
    loader.defaultSceneName = "Target";
    loader.minShowMilliseconds = minShowMs;
    loader.firstLoadExtraMilliseconds = firstExtraMs;
    Object& hide = w.Create("Splash", &root);
    hide.Add<RectTransform>();
    loader.hideAfterLoad = &hide;
    parts.hide = &hide;
    if (withScreen) {
        Object& screen = w.Create("Screen", &root);
        screen.Add<RectTransform>().Stretch();
        Object& label = w.Create("Percent", &screen);
        label.Add<RectTransform>();
        Object& bar = w.Create("Bar", &screen);
        bar.Add<RectTransform>();
        loader.loadingScreen = &screen;
        loader.progressText = &label.Add<Text>();
        loader.progressFill = &bar.Add<Image>();
        parts.screen = &screen;
        parts.label = loader.progressText;
        parts.fill = loader.progressFill;
    }
    return parts;
}

class LoadSceneManagerTest : public GameTest {
protected:
    // Registers "First" (the manager) and "Target", loads "First" and returns the parts.
    LoaderParts Begin(bool withScreen, float minShowMs, float firstExtraMs, int loadFrames) {
        engine().scenes.asyncLoadFrames = loadFrames;
        engine().scenes.Register("Target", [](World& w) { w.Create("TargetMarker"); });
        engine().scenes.Register("Other", [](World& w) { w.Create("OtherMarker"); });
        engine().scenes.Register("MainScene", [](World& w) { w.Create("MainMarker"); });
        engine().scenes.Register("LevelScene", [](World& w) { w.Create("LevelMarker"); });
        engine().scenes.Register("First", [this, withScreen, minShowMs, firstExtraMs](World& w) {
            parts_ = BuildLoaderScene(w, withScreen, minShowMs, firstExtraMs);
        });
        engine().scenes.Load("First");
        return parts_;
    }
    // One frame at a time; each frame's label (when there is one) is kept.
    std::vector<std::string> FramesUntilLoaded(int maxFrames) {
        std::vector<std::string> labels;
        const int before = LoadSceneManager::Instance ? LoadSceneManager::Instance->completedLoads : 0;
        for (int i = 0; i < maxFrames; ++i) {
            game().Frame();
            if (parts_.label) labels.push_back(parts_.label->GetText());
            if (LoadSceneManager::Instance && LoadSceneManager::Instance->completedLoads > before) break;
        }
        return labels;
    }
    static bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }
    LoaderParts parts_;
};

TEST_F(LoadSceneManagerTest, LoadingPhaseShowsProgressAsComputedThenTheFirstLoadHolds) {
    Begin(true, 100, 500, 4);
    game().Frames(2);   // "First" is built at the end of a frame; its manager starts in the next
    ASSERT_TRUE(LoadSceneManager::Instance);
    EXPECT_EQ(parts_.label->GetText(), "-1%");   // progress 0, not clamped
    EXPECT_FLOAT_EQ(parts_.fill->fillAmount, 0);
    std::vector<std::string> labels = FramesUntilLoaded(120);
    EXPECT_TRUE(Has(labels, "21%"));   // 0.225 of 0.9
    EXPECT_TRUE(Has(labels, "66%"));   // 0.675
    EXPECT_EQ(engine().scenes.ActiveName(), "Target");
    EXPECT_EQ(LoadSceneManager::Instance->completedLoads, 1);
    EXPECT_EQ(labels.back(), "100%");
    EXPECT_FALSE(parts_.screen->ActiveSelf());
    EXPECT_FALSE(parts_.hide->ActiveSelf());
}

TEST_F(LoadSceneManagerTest, FirstLoadStaysUpForItsExtraTimeAfterTheSceneIsReady) {
    Begin(true, 0, 500, 2);
    game().Frame();
    double readyAt = -1;
    for (int i = 0; i < 200 && LoadSceneManager::Instance->completedLoads == 0; ++i) {
        game().Frame();
        if (readyAt < 0 && engine().scenes.ActiveName() == "Target") readyAt = engine().time.Realtime();
        if (LoadSceneManager::Instance->completedLoads == 0) {
            EXPECT_TRUE(parts_.screen->ActiveSelf());
        }
    }
    ASSERT_GE(readyAt, 0);
    // Held from the moment it was ready for 0.5 s, although minShowMilliseconds is 0.
    EXPECT_NEAR(engine().time.Realtime() - readyAt, 0.5, 2.0 / 60);
}

TEST_F(LoadSceneManagerTest, LaterLoadsLongerThanTheMinimumSkipTheHold) {
    Begin(true, 10, 0, 4);
    game().Frame();
    FramesUntilLoaded(120);
    ASSERT_EQ(LoadSceneManager::Instance->completedLoads, 1);
    LoadSceneManager::Instance->BeginSceneLoad("Other");
    EXPECT_TRUE(parts_.screen->ActiveSelf());
    EXPECT_EQ(parts_.label->GetText(), "-1%");
    int frames = 0;
    for (; frames < 60 && LoadSceneManager::Instance->completedLoads == 1; ++frames) {
        game().Frame();
        if (engine().scenes.ActiveName() == "Other") break;
    }
    // The frame after the switch the routine sees it done: 100% and gone in that same frame.
    game().Frame();
    EXPECT_EQ(LoadSceneManager::Instance->completedLoads, 2);
    EXPECT_EQ(parts_.label->GetText(), "100%");
    EXPECT_FALSE(parts_.screen->ActiveSelf());
}

TEST_F(LoadSceneManagerTest, WithoutLoadingScreenTheSnapshotSlidesAwayAndLoadsStillCount) {
    Begin(false, 0, 0, 2);
    game().Frame();
    FramesUntilLoaded(60);
    ASSERT_EQ(LoadSceneManager::Instance->completedLoads, 1);
    EXPECT_FALSE(parts_.hide->ActiveSelf());
    game().Frame();   // the capture waits for the end of the frame
    Object& manager = LoadSceneManager::Instance->object();
    Object* snapshot = manager.FindChild("LoadScreenImage");
    ASSERT_NE(snapshot, nullptr);
    Image* image = snapshot->Get<Image>();
    ASSERT_TRUE(image && image->sprite && image->sprite->texture);
    const auto texture = image->sprite->texture;
    EXPECT_EQ(texture->width, engine().screen.width);
    EXPECT_EQ(image->sprite->pivot, Vec2(0, 0));
    const Ref<Object> ref(snapshot);
    game().Seconds(0.5f);
    ASSERT_TRUE(ref);
    EXPECT_GT(ref->transform.LocalPosition().y, 0);   // on its way up
    game().Seconds(0.6f);
    EXPECT_FALSE(ref);   // gone after 1 s
    EXPECT_FALSE(texture->pixels.empty());
    game().Seconds(2.2f);
    EXPECT_TRUE(texture->pixels.empty());   // the screen-sized pixels are released after 3.1 s
}

TEST_F(LoadSceneManagerTest, GoToSceneUsesTheLoadingScreenOnlyForTheMainAndStickScenes) {
    Begin(true, 0, 0, 3);
    game().Frame();
    FramesUntilLoaded(60);
    ASSERT_EQ(engine().scenes.ActiveName(), "Target");

    BtnManager::GoToScene("LevelScene");   // at once, no loading screen
    EXPECT_FALSE(parts_.screen->ActiveSelf());
    game().Frame();
    EXPECT_EQ(engine().scenes.ActiveName(), "LevelScene");
    EXPECT_EQ(LoadSceneManager::Instance->completedLoads, 1);

    BtnManager::GoToScene("MainScene");   // behind the loading screen
    EXPECT_TRUE(parts_.screen->ActiveSelf());
    FramesUntilLoaded(60);
    EXPECT_EQ(engine().scenes.ActiveName(), "MainScene");
    EXPECT_EQ(LoadSceneManager::Instance->completedLoads, 2);

    BtnManager::GoToScene("MainScene");   // the active scene: reloaded at once
    EXPECT_FALSE(parts_.screen->ActiveSelf());
    Ref<Object> marker(engine().world.Find("MainMarker"));
    game().Frame();
    EXPECT_FALSE(marker);
    EXPECT_NE(engine().world.Find("MainMarker"), nullptr);
    EXPECT_EQ(LoadSceneManager::Instance->completedLoads, 2);
}

TEST_F(LoadSceneManagerTest, ASecondManagerDestroysItselfAndStartsNoLoad) {
    Begin(true, 0, 0, 2);
    game().Frame();
    FramesUntilLoaded(60);
    const Ref<LoadSceneManager> first = LoadSceneManager::Instance;
    engine().scenes.Load("First");   // the scene with the manager again
    game().Frame();
    EXPECT_EQ(LoadSceneManager::Instance, first);
    int managers = 0;
    engine().world.Each<LoadSceneManager>([&](LoadSceneManager&) { ++managers; });
    EXPECT_EQ(managers, 1);
    game().Frames(30);
    EXPECT_EQ(engine().scenes.ActiveName(), "First");   // no hand-over started
    EXPECT_EQ(first->completedLoads, 1);
}

}  // namespace
}  // namespace ts::test
