// The world and level selection scene: the worlds list and the level grid side by side (one in
// view, the other waiting off screen), their headers, the coin counter and the popup.
#include "content/block_digits.h"
#include "content/menu_scene_parts.h"
#include "content/selection_scenes.h"
#include "content/sprites.h"
#include "gameplay/play_ids.h"
#include "menus/aspect_pitch.h"
#include "menus/btn_manager.h"
#include "scenes/level_scene_controller.h"
#include "menus/vexa_panel_maker.h"
#include "menus/vexa_prefab_font.h"
#include "menus/vexa_transform_tween.h"
#include "services/vexa_global_config.h"

#include <fmt/format.h>

#include <memory>

namespace ts {

using namespace ui;
using namespace menuscene;

namespace {

constexpr Vec2 kWorldButtonSize{820, 150};
constexpr Vec2 kLevelButtonSize{150, 150};
constexpr float kHeaderHeight = 300;
constexpr float kWorldPageHeight = 760;    // four worlds a page
constexpr float kLevelPageHeight = 900;    // five rows of four: the rows keep their step across pages
constexpr Color kLocked{1, 1, 1, 0.32f};
constexpr float kSkyFrom = 0.36f;          // above the water's far edge for this scene's camera
constexpr float kShortScreenPitch = 14;    // degrees up on a 3:4 screen: the far edge under the fourth world
// The levels title in blocks: its box on the header, and the picture its camera draws at about
// two pixels a canvas unit, sharp on the largest window we open.
constexpr Vec2 kTitleBox{640, 112};
constexpr int kTitlePixelsX = 1280, kTitlePixelsY = 224;
constexpr Vec3 kTitleRigAt{0, -400, 0};   // far below the sea: the main camera never sees it
constexpr float kTitleEyeDistance = 5;

// Teal, sky, violet, pink, coral, gold: one a row.
const std::vector<Color>& Palette() {
    static const std::vector<Color> palette = {{0.16f, 0.77f, 0.68f, 1}, {0.27f, 0.62f, 0.96f, 1}, {0.58f, 0.47f, 0.96f, 1},
                                               kPink, {1.f, 0.55f, 0.36f, 1}, kGold};
    return palette;
}

Object& Hidden(Object& o) {
    o.transform.SetLocalScale({0, 0, 0});
    return o;
}

// The outline takes the row's colour; the faint fill inside gives the button its body.
Object& BuildWorldButton(World& w) {
    Object& root = Node(w, nullptr, "WorldButton", At({0.5f, 0.5f}, {0, 0}, kWorldButtonSize));
    AddImage(root, kInk, RoundedFrameSprite(E().resources, kWorldButtonSize, 48, 8), true);
    Button& button = root.Add<Button>();
    button.disabledColor = kLocked;
    root.Add<BtnManager>().actionId = LevelSceneController::kOpenWorld;
    MakeImage(w, &root, "Body", Fill({8, 8}, {8, 8}), {1, 1, 1, 0.05f}, RoundedRectSprite(E().resources, kWorldButtonSize, 44))
        .raycastTarget = false;
    MakeLabel(w, &root, "Text", Fill({140, 0}, {140, 0}), "", 68).bold = true;
    Text& price = MakeLabel(w, &root, "Unlock", At({1, 0.5f}, {-128, 0}, {200, 90}, {1, 0.5f}), "", 56, kInk, TextAlign::MiddleRight);
    price.bold = true;
    Hidden(price.object());
    MakeImage(w, &price.object(), "Coin", At({1, 0.5f}, {52, 0}, {68, 68}), kInk, Icon("Coin"));
    Image& open = MakeImage(w, &root, "Unlocked", At({1, 0.5f}, {-90, 0}, {84, 84}), kInk, Icon("Btn_Play"));
    open.preserveAspect = true;
    Hidden(open.object());
    Hidden(MakeImage(w, &root, "Locked", At({1, 0.5f}, {-90, 0}, {72, 72}), kInkDim, Icon("Btn_Lock")).object());
    Text& caption = MakeLabel(w, &root, "Caption", Fill({140, 0}, {140, 0}), "^arcade", 60);
    caption.bold = true;
    Hidden(caption.object());
    return root;
}

Object& BuildLevelButton(World& w) {
    Object& root = Node(w, nullptr, "LevelButton", At({0.5f, 0.5f}, {0, 0}, kLevelButtonSize));
    AddImage(root, kInk, RoundedRectSprite(E().resources, kLevelButtonSize, 40), true);
    Button& button = root.Add<Button>();
    button.disabledColor = kLocked;
    root.Add<BtnManager>().actionId = LevelSceneController::kPlayLevel;
    MakeLabel(w, &root, "Text", Fill(), "", 60).bold = true;
    Hidden(MakeImage(w, &root, "Locked", At({0.5f, 0.5f}, {0, 0}, {64, 64}), kInk, Icon("Btn_Lock")).object());
    return root;
}

Object& BuildSelectionPage(World& w) { return Node(w, nullptr, "Page", {{0, 0}, {0, 0}, {0.5f, 0}, {0, 0}, {1024, 1000}}); }

// A panel: a full-height column one canvas wide, slid sideways as a whole, with the list area
// below its header.
VexaPanelMaker& BuildPanel(World& w, Object& canvas, const char* name, Color background, int itemsPerPage, float pageHeight) {
    Object& root = Node(w, &canvas, name, {{0, 0}, {0, 1}, {0.5f, 0.5f}, {512, 0}, {1024, 0}});
    Object& view = Node(w, &root, "View", Fill({0, 40}, {0, kHeaderHeight}));
    Object& content = Node(w, &view, "Content", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1024, 0}});
    auto& panel = root.Add<VexaPanelMaker>();
    panel.panelRoot = &root;
    panel.content = &content;
    panel.pageTemplate = E().resources.LoadPrefab(kSelectionPagePath);
    panel.backgroundColor = background;
    panel.itemsPerPage = itemsPerPage;
    panel.pageHeight = pageHeight;
    panel.pageWidth = 1024;
    panel.direction = -1;
    panel.pagesAround = 1;
    return panel;
}

// The header covers what scrolls under it and takes no click meant for the list.
Object& BuildHeader(World& w, Object& canvas, const char* name, Color background) {
    Object& header = Node(w, &canvas, name, {{0, 1}, {0, 1}, {0.5f, 1}, {512, 0}, {1024, kHeaderHeight}});
    AddImage(header, background, nullptr, true);
    return header;
}

// The interface covers the whole 3D view, and the header must cover the list scrolling under it,
// so the title's blocks cannot stand in the scene: they stand far away with a camera of their
// own that draws them into the picture the header shows where the title belongs. The camera
// clears to the header's colour; it sees only the blocks, its far plane ending behind them.
VexaPrefabFont& BuildBlockTitle(World& w, Object& header, Color headerColor) {
    auto picture = std::make_shared<Texture>();
    picture->width = kTitlePixelsX;
    picture->height = kTitlePixelsY;
    picture->renderTarget = true;
    Object& rig = w.Create("LevelTitleRig");
    rig.transform.SetLocalPosition(kTitleRigAt);
    Object& eye = w.Create("LevelTitleCamera", &rig);
    eye.transform.SetLocalPosition({0, 0.5f, -kTitleEyeDistance});   // level with the middle of the characters
    Camera& camera = eye.Add<Camera>();
    camera.isMain = false;
    camera.clearToSky = false;
    camera.backgroundColor = headerColor;
    camera.targetTexture = picture;
    const float shownHeight = 1.2f;    // the characters are 1 high: a little room above and below
    camera.fieldOfView = glm::degrees(2 * std::atan(shownHeight * 0.5f / kTitleEyeDistance));
    camera.nearClip = 1;
    camera.farClip = kTitleEyeDistance + 2;
    const float shownWidth = shownHeight * kTitleBox.x / kTitleBox.y;
    VexaPrefabFont& font = AddBlockDigits(w, &rig, kInk, shownWidth * 0.94f);
    font.spacing = 0.1f;

    auto sprite = std::make_shared<Sprite>();
    sprite->texture = picture;
    sprite->region = {0, 0, static_cast<float>(kTitlePixelsX), static_cast<float>(kTitlePixelsY)};
    sprite->name = "LevelTitlePicture";
    Image& shown = MakeImage(w, &header, "TitleBlocks", At({0.5f, 1}, {0, -225}, kTitleBox), Color::White(), sprite);
    shown.raycastTarget = false;
    return font;
}

// A part that grows into place when the scene opens (and, for a panel, when it comes into view).
Object& Entrance(Object& o, LevelSceneController& c, bool atOpen = true) {
    o.Add<VexaTransformTween>();
    if (atOpen) c.entrances.emplace_back(&o);
    return o;
}

Object& BuildPopup(World& w, Object& canvas, LevelSceneController& controller) {
    Object& popup = Node(w, &canvas, "Popup", Fill());
    AddImage(Node(w, &popup, "Shade", Fill()), kShade, nullptr, true);
    Image& card = MakeRoundedImage(w, &popup, "NotEnoughCoins", At({0.5f, 0.5f}, {0, 0}, {840, 860}), kCard, 48);
    card.raycastTarget = true;
    Object& page = card.object();
    // Clear of the closer in the corner, in the longest languages too.
    MakeLabel(w, &page, "Title", At({0.5f, 1}, {0, -110}, {540, 120}), "^not_enough_coins", 56).bold = true;
    MakeImage(w, &page, "Coin", At({0.5f, 1}, {-70, -290}, {150, 150}), kInk, Icon("Coin"));
    Text& reward = MakeLabel(w, &page, "Reward", At({0.5f, 1}, {90, -290}, {200, 120}),
                             fmt::format("+{}", VexaGlobalConfig::Current().videoRewardCoins), 76, kGold, TextAlign::MiddleLeft);
    reward.bold = true;
    MakeLabel(w, &page, "Help", At({0.5f, 1}, {0, -420}, {700, 90}), "^coins_for_video", 40, kInkDim);
    // The other way, always open, and the only one when no video is ready: a first start has 0.
    menuscene::CoinsByPlaying(w, page, At({0.5f, 1}, {0, -530}, {740, 110}));
    ButtonStyle video;
    video.fill = kPrimary;
    video.icon = "Btn_WatchAd0";
    video.label = "^watch_video";
    video.fontSize = 48;
    video.radius = 64;
    ButtonParts watch = MakeButton(w, &page, "VideoBtn", At({0.5f, 0}, {0, 150}, {700, 128}), video);
    watch.manager->actionId = LevelSceneController::kWatchVideo;
    ButtonStyle close;
    close.icon = "Btn_Close";
    close.radius = 50;
    ButtonParts closer = MakeButton(w, &page, "PopupClose", At({1, 1}, {-76, -76}, {100, 100}), close);
    closer.manager->actionId = LevelSceneController::kClosePopup;
    controller.popup = &popup;
    controller.popupPages = {Ref<Object>(&page)};
    controller.backButtons.emplace_back(closer.button);
    return popup;
}

}  // namespace

void RegisterSelectionTemplates(Engine& engine) {
    Resources& r = engine.resources;
    r.AddPrefab(kWorldButtonPath, Prefab{BuildWorldButton});
    r.AddPrefab(kLevelButtonPath, Prefab{BuildLevelButton});
    r.AddPrefab(kSelectionPagePath, Prefab{BuildSelectionPage});
}

void BuildLevelScene(World& w) {
    // The lists keep the upper two thirds; the camera looks a little up so the water's far edge
    // sits just below the level grid and fills the screen's foot. A short 3:4 screen has less
    // room under the lists: the camera looks further up there.
    SceneFrame frame = BuildSceneFrame(w, kNavy, kSkyFrom);
    AspectPitch& pitch = frame.camera->object().Add<AspectPitch>();
    pitch.tallPitch = 7;
    pitch.shortPitch = kShortScreenPitch;
    pitch.Update();
    Object& canvas = *frame.canvas;
    Object& holder = w.Create("LevelSceneController");
    auto& controller = holder.Add<LevelSceneController>();
    controller.backgroundImage = frame.background;
    controller.palette = Palette();
    controller.currentWorldColor = kInk;
    controller.currentLevelColor = kInk;
    controller.worldButtonTemplate = E().resources.LoadPrefab(kWorldButtonPath);
    controller.levelButtonTemplate = E().resources.LoadPrefab(kLevelButtonPath);

    VexaPanelMaker& worlds = BuildPanel(w, canvas, "WorldsPanel", kNavy, 4, kWorldPageHeight);
    VexaPanelMaker& levels = BuildPanel(w, canvas, "LevelsPanel", kDeepTeal, 20, kLevelPageHeight);
    worlds.firstItem = 0;
    levels.firstItem = 1;
    levels.panelRoot->rect()->anchoredPosition = {1536, 0};   // waits on the right until a world opens
    controller.panels = {Ref<VexaPanelMaker>(&worlds), Ref<VexaPanelMaker>(&levels)};
    Entrance(*worlds.panelRoot, controller);
    Entrance(*levels.panelRoot, controller, false);

    Object& worldsHeader = BuildHeader(w, canvas, "WorldsHeader", kNavy);
    MakeLabel(w, &worldsHeader, "Title", At({0.5f, 1}, {0, -215}, {760, 110}), "^worlds", 80).bold = true;
    ButtonParts home = BackButton(w, &worldsHeader, "BackButton");
    home.manager->targetScene = ToInt(TargetScene::Main);
    Object& levelsHeader = BuildHeader(w, canvas, "LevelsHeader", kDeepTeal);
    levelsHeader.rect()->anchoredPosition = {1536, 0};
    MakeLabel(w, &levelsHeader, "Caption", At({0.5f, 1}, {0, -138}, {600, 60}), "^world", 38, kInkDim);
    // The title is seen in blocks; the label keeps the same text for whatever reads it, unseen.
    Text& title = MakeLabel(w, &levelsHeader, "Title", At({0.5f, 1}, {0, -225}, {600, 110}), "00-001", 88, kInk.WithAlpha(0));
    title.bold = true;
    controller.levelTitleText = &title;
    controller.levelTitleFont = &BuildBlockTitle(w, levelsHeader, kDeepTeal);
    ButtonParts toWorlds = BackButton(w, &levelsHeader, "LevelsBackButton");
    toWorlds.manager->actionId = LevelSceneController::kShowWorlds;
    controller.panelHeaders = {Ref<Object>(&worldsHeader), Ref<Object>(&levelsHeader)};

    controller.coinsText = &CoinCounter(w, &canvas);
    Entrance(*worldsHeader.FindChild("Title"), controller);
    Entrance(*home.root, controller);
    Entrance(*controller.coinsText->object().Parent(), controller);
    BuildPopup(w, canvas, controller);
    // Escape: the popup first, then back to the worlds, then home; only the one in view can be pressed.
    controller.backButtons.emplace_back(toWorlds.button);
    controller.backButtons.emplace_back(home.button);
}

}  // namespace ts
