// Building the opening scene with its persistent objects and its links.
#include "content/persistent_objects.h"
#include "content/intro_scene.h"

#include "content/dev_tools.h"
#include "content/global_objects.h"
#include "content/menu_scene_parts.h"
#include "content/sounds.h"
#include "content/ui_content.h"
#include "gameplay/play_ids.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "menus/btn_manager.h"
#include "scenes/intro_scene_controller.h"
#include "scenes/load_scene_manager.h"
#include "services/scene_names.h"

namespace ts {

using namespace ui;

namespace {

// Builds the opening scene in layers: a camera, the persistent objects, a loader canvas with its
// progress screen, then one controller that the credits panel and the links canvas are both wired
// to. The builders keep no state of their own; they store pointers to the widgets they make in the
// loader or controller passed in. The credits are built before the links because both append to
// the controller's list of back buttons, where order counts. The canvas orders 10, 20 and 30000
// stack links, credits and loading screen. The snapshot image template is registered separately
// from the scene.
constexpr int kLoaderCanvasOrder = 30000;   // the loading screen covers everything, message windows too
constexpr Color kLoadingBack{0.06f, 0.07f, 0.12f, 1};
constexpr int kCreditsCanvasOrder = 20;   // over the links, under message windows

void BuildLoadingScreen(World& w, Object& root, LoadSceneManager& loader) {
    Object& screen = Node(w, &root, "LoadingScreen", Fill());
    AddImage(screen, kLoadingBack, nullptr, true);   // nothing beneath takes a click while loading
    // Title and tagline share this parent so that one reference can hide both; the bar and the
    // texts below hang on the screen itself and stay.
    Object& splash = Node(w, &screen, "Splash", Fill());
    MakeLabel(w, &splash, "Title", At({0.5f, 0.5f}, {0, 260}, {960, 190}), "^game_title", 124).bold = true;
    MakeLabel(w, &splash, "Tagline", At({0.5f, 0.5f}, {0, 130}, {940, 80}), "^tagline", 40, kInkDim);
    MakeLabel(w, &screen, "Loading", At({0.5f, 0.5f}, {0, -120}, {800, 70}), "^loading", 44, kInkDim);
    Image& bar = MakeRoundedImage(w, &screen, "Bar", At({0.5f, 0.5f}, {0, -220}, {640, 36}), {1, 1, 1, 0.15f}, 18);
    Image& fill = MakeRoundedImage(w, &bar.object(), "Fill", Fill(), kPrimary, 18);
    fill.fillMethod = FillMethod::Horizontal;
    // Starts empty to agree with the "0%" text.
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

void BuildLinks(World& w, IntroSceneController& controller) {
    Object& canvas = MakeCanvas(w, "IntroUi", 10);
    MakeLabel(w, &canvas, "Title", At({0.5f, 1}, {0, -300}, {960, 190}), "^game_title", 124).bold = true;
    MakeLabel(w, &canvas, "Tagline", At({0.5f, 1}, {0, -430}, {940, 80}), "^tagline", 40, kInkDim);
    // The action is a plain int because the rows mix IntroAction values with the controller's own
    // constant; both end up in the same actionId, so their numbers must not collide.
    struct Link { const char* name; const char* icon; const char* label; int action; };
    const Link links[] = {{"MakerPage", "Btn_Link", "^more_games", ToInt(IntroAction::MakerPage)},
                          {"MusicCredits", "Btn_Info", "^credits_title", IntroSceneController::kOpenCredits},
                          {"StoreLink", "Btn_Star", "^rate_us", ToInt(IntroAction::StoreLink)}};
    // Rows sit at y 160, 10 and -140: a step of 150 for a height of 120 leaves gaps of 30. The
    // count must follow the array above.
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
    // The settings' credits entry leads here: the way back to the game, as on the other screens.
    ButtonParts toGame = menuscene::BackButton(w, &canvas, "IntroBack");
    toGame.manager->targetScene = ToInt(TargetScene::Main);
    controller.backButtons.emplace_back(toGame.button);   // after the credits' own: Escape closes them first
    controller.linksBack = toGame.root;
    // Checked once, while building: a later change of mode shows only when the scene is built
    // again.
    if (E().DeveloperMode()) AddDevTools(w, canvas);
}

// What the game is made with: our own synthesized sound, the fonts and the libraries the build
// links, and the music page among the links.
Object& BuildCredits(World& w, IntroSceneController& controller) {
    Object& root = MakeCanvas(w, "CreditsUi", kCreditsCanvasOrder);
    Object& panel = Node(w, &root, "Credits", Fill());
    // Made before the card so it draws behind it, and it catches clicks beside the card that would
    // otherwise reach the links.
    AddImage(Node(w, &panel, "Shade", Fill()), kShade, nullptr, true);
    constexpr Vec2 kCardSize{880, 1200};
    Image& card = MakeRoundedImage(w, &panel, "Card", At({0.5f, 0.5f}, {0, 0}, kCardSize), kCard, 48);
    card.raycastTarget = true;
    Object& c = card.object();
    // The width of 600 leaves 140 free on each side, which clears the back button reaching from 20
    // to 120 at the left.
    MakeLabel(w, &c, "Title", At({0.5f, 1}, {0, -80}, {kCardSize.x - 280, 100}), "^credits_title", 62).bold = true;
    struct Section { const char* name; const char* heading; const char* body; float y, height, size; };
    const Section sections[] = {{"Music", "^credits_music", "^credits_music_text", -190, 150, 36},
                                {"Fonts", "^credits_fonts", "^credits_font_list", -450, 160, 34},
                                {"Libraries", "^credits_libraries", "^credits_library_list", -720, 220, 32}};
    for (const Section& s : sections) {
        MakeLabel(w, &c, std::string(s.name) + "Heading", At({0.5f, 1}, {0, s.y}, {kCardSize.x - 120, 60}), s.heading, 44, kGold).bold = true;
        // The text's top edge is 50 below the heading's centre, whatever its height. For Music the
        // centre is -190 - 50 - 75 = -315, so the text ends at -390, 60 above the centre of the
        // next heading.
        MakeLabel(w, &c, std::string(s.name) + "Text", At({0.5f, 1}, {0, s.y - 50 - s.height * 0.5f}, {kCardSize.x - 120, s.height}),
                  s.body, s.size, kInkDim);
    }
    ButtonStyle link;
    link.icon = "Btn_Music";
    link.label = "^music_page";
    link.radius = 58;
    // This button carries the MusicCredits action; the link named MusicCredits opens this panel
    // instead.
    MakeButton(w, &c, "MusicPage", At({0.5f, 0}, {0, 110}, {640, 116}), link).manager->actionId = ToInt(IntroAction::MusicCredits);
    // Back to the links, from the corner where every other screen has its way back.
    ButtonStyle back;
    back.icon = "Btn_Back";
    back.radius = 50;
    ButtonParts closer = MakeButton(w, &c, "CreditsBack", At({0, 1}, {70, -70}, {100, 100}), back);
    closer.manager->actionId = IntroSceneController::kCloseCredits;
    controller.backButtons.emplace_back(closer.button);
    // Only the panel is switched off, not its canvas, and the panel is what gets returned, so the
    // controller holds the very object that must be switched on again.
    panel.SetActive(false);
    return panel;
}

}  // namespace

void RegisterIntroTemplates(Engine& engine) {
    // The builder captures nothing and makes its node without a parent, so whoever creates a copy
    // has to place it.
    engine.resources.AddPrefab(kLoadScreenImagePath, Prefab{[](World& w) -> Object& {
        Object& o = Node(w, nullptr, "LoadScreenImage", Fill());
        o.Add<Image>().raycastTarget = false;
        return o;
    }});
}

void BuildIntroScene(World& w) {
    // The same colour as the loading screen's back.
    MakeUiCamera(w, {0.06f, 0.07f, 0.12f, 1});
    AddPersistentObjects(w);
    BuildLoader(w);
    IntroSceneController& controller = w.Create("IntroSceneController").Add<IntroSceneController>();
    // Must come before BuildLinks, or the links' back button would precede the credits' closer in
    // the list.
    controller.creditsPanel = &BuildCredits(w, controller);
    BuildLinks(w, controller);
}

}  // namespace ts
