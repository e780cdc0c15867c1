#include "content/persistent_objects.h"
#include "content/intro_scene.h"

#include "content/global_objects.h"
#include "content/sounds.h"
#include "content/ui_content.h"
#include "gameplay/play_ids.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "scenes/btn_manager.h"
#include "scenes/intro_scene_ctroller.h"
#include "scenes/load_scene_manager.h"
#include "services/scene_names.h"

namespace ts {

using namespace ui;

namespace {

constexpr int kLoaderCanvasOrder = 30000;   // the loading screen covers everything, message windows too
constexpr Color kLoadingBack{0.06f, 0.07f, 0.12f, 1};

void BuildLoadingScreen(World& w, Object& root, LoadSceneManager& loader) {
    Object& screen = Node(w, &root, "LoadingScreen", Fill());
    AddImage(screen, kLoadingBack, nullptr, true);   // nothing beneath takes a click while loading
    Object& splash = Node(w, &screen, "Splash", Fill());
    MakeLabel(w, &splash, "Title", At({0.5f, 0.5f}, {0, 260}, {960, 190}), "^game_title", 124).bold = true;
    MakeLabel(w, &splash, "Tagline", At({0.5f, 0.5f}, {0, 130}, {940, 80}), "^tagline", 40, kInkDim);
    MakeLabel(w, &screen, "Loading", At({0.5f, 0.5f}, {0, -120}, {800, 70}), "^loading", 44, kInkDim);
    Image& bar = MakePanelImage(w, &screen, "Bar", At({0.5f, 0.5f}, {0, -220}, {640, 36}), {1, 1, 1, 0.15f}, 18);
    Image& fill = MakePanelImage(w, &bar.object(), "Fill", Fill(), kPrimary, 18);
    fill.fillMethod = FillMethod::Horizontal;
    fill.fillAmount = 0;
    Text& percent = MakeLabel(w, &screen, "Percent", At({0.5f, 0.5f}, {0, -300}, {400, 70}), "0%", 44);
    loader.loadingScreen = &screen;
    loader.progressFill = &fill;
    loader.progressText = &percent;
    loader.hideAfterLoad = &splash;   // the title shows on the first loading screen only
}

void BuildLoader(World& w) {
    Object& root = MakeCanvas(w, "LoadSceneManager", kLoaderCanvasOrder);
    LoadSceneManager& loader = root.Add<LoadSceneManager>();
    loader.defaultSceneName = scene_names::kMain;
    loader.minShowMilliseconds = 600;
    loader.firstLoadExtraMilliseconds = 900;
    BuildLoadingScreen(w, root, loader);
}

void BuildLinks(World& w) {
    Object& canvas = MakeCanvas(w, "IntroUi", 10);
    MakeLabel(w, &canvas, "Title", At({0.5f, 1}, {0, -300}, {960, 190}), "^game_title", 124).bold = true;
    MakeLabel(w, &canvas, "Tagline", At({0.5f, 1}, {0, -430}, {940, 80}), "^tagline", 40, kInkDim);
    struct Link { const char* name; const char* icon; const char* label; int action; };
    const Link links[] = {{"MakerPage", "Btn_Link", "^more_games", ToInt(IntroAction::MakerPage)},
                          {"MusicCredits", "Btn_Music", "^credits", ToInt(IntroAction::MusicCredits)},
                          {"StoreLink", "Btn_Star", "^rate_us", ToInt(IntroAction::StoreLink)}};
    for (int i = 0; i < 3; ++i) {
        ButtonStyle style;
        style.icon = links[i].icon;
        style.label = links[i].label;
        style.radius = 58;
        MakeButton(w, &canvas, links[i].name, At({0.5f, 0.5f}, {0, 160.f - 150.f * static_cast<float>(i)}, {720, 120}), style)
            .manager->actionId = links[i].action;
    }
    ButtonStyle back;
    back.fill = kPrimary;
    back.icon = "Btn_Play";
    back.label = "^play";
    back.fontSize = 60;
    back.radius = 88;
    MakeButton(w, &canvas, "IntroPlay", At({0.5f, 0}, {0, 300}, {580, 176}), back).manager->targetScene = ToInt(TargetScene::Main);
}

}  // namespace

void RegisterIntroTemplates(Engine& engine) {
    engine.resources.AddPrefab(kLoadScreenImagePath, Prefab{[](World& w) -> Object& {
        Object& o = Node(w, nullptr, "LoadScreenImage", Fill());
        o.Add<Image>().raycastTarget = false;
        return o;
    }});
}

void BuildIntroScene(World& w) {
    MakeUiCamera(w, {0.06f, 0.07f, 0.12f, 1});
    AddPersistentObjects(w);
    BuildLoader(w);
    BuildLinks(w);
    w.Create("IntroSceneCtroller").Add<IntroSceneCtroller>();
}

}  // namespace ts
