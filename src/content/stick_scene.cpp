// Building the stick selection scene: the 3D view, the carousel band and the buttons.
#include "content/stick_scene.h"

#include "content/block_digits.h"
#include "content/decorations.h"
#include "content/menu_scene_parts.h"
#include "content/persistent_objects.h"
#include "content/stick_models.h"
#include "content/ui_content.h"
#include "gameplay/block_manager.h"
#include "gameplay/play_ids.h"
#include "menus/btn_manager.h"
#include "menus/canvas_model_anchor.h"
#include "scenes/stick_scene_controller.h"
#include "menus/vexa_prefab_font.h"
#include "menus/vexa_transform_tween.h"
#include "services/global_game_helper.h"

namespace ts {

using namespace ui;

namespace {

constexpr Color kNavy{0.07f, 0.08f, 0.14f, 1};
constexpr Color kPink = Color::Hex(palette::kBuy);
// Five slots across the narrowest screen: the ones beside the focus show whole, price tags too.
constexpr float kSlotWidth = 200;
constexpr float kBandHeight = 300;

void Build3dView(World& w) {
    Object& eye = w.Create("Main Camera");
    auto& camera = eye.Add<Camera>();
    camera.fieldOfView = 50;
    camera.farClip = 320;
    camera.clearToSky = false;
    camera.backgroundColor = kNavy;
    eye.transform.SetLocalPosition({0, 1.5f, -14});
    eye.transform.SetLocalEulerAngles({4, 0, 0});   // a little down onto the water
    AddSelectionLight(w);
    AddSelectionWater(w);
}

// A part of the interface that grows into place when the scene opens.
Object& Entrance(Object& o, StickSceneController& c) {
    o.Add<VexaTransformTween>();
    c.entrances.emplace_back(&o);
    return o;
}

void BuildTopBar(World& w, Object& canvas, StickSceneController& c) {
    Object& bar = Entrance(Node(w, &canvas, "TopBar", Band(1, -100, 200)), c);
    ButtonStyle back;
    back.icon = "Btn_Back";
    back.radius = 62;
    ButtonParts home = MakeButton(w, &bar, "BackButton", At({0, 0.5f}, {96, 0}, {124, 124}), back);
    home.manager->targetScene = ToInt(TargetScene::Main);
    c.backButtons.emplace_back(home.button);   // after the popup's: Escape closes the popup first
    // Under the buttons, where the longest translation still has the whole width.
    MakeLabel(w, &bar, "Title", At({0.5f, 0}, {0, -40}, {900, 100}), "^sticks", 68).bold = true;
    c.coinsText = &MakeCoinPill(w, &bar, "Coins", At({1, 0.5f}, {-36, 0}, {290, 96}, {1, 0.5f}), "0000");
}

// The large stick, and its number in blocks beneath it.
void BuildPreview(World& w, Object& canvas, StickSceneController& c) {
    Object& area = Entrance(Node(w, &canvas, "PreviewArea", {{0.12f, 0.47f}, {0.88f, 0.80f}, {0.5f, 0.5f}, {0, 0}, {0, 0}}), c);
    Object& holder = w.Create("PreviewHolder", &area);
    auto& anchor = holder.Add<CanvasModelAnchor>();
    anchor.fill = 0.86f;
    anchor.footShare = 0.06f;
    c.previewHolder = &holder;

    Object& number = Node(w, &canvas, "PreviewNumber", {{0.3f, 0.415f}, {0.7f, 0.465f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    VexaPrefabFont& font = AddBlockDigits(w, &number, kPrimary, 4.6f);
    font.spacing = 0.08f;
    auto& digits = font.object().Add<CanvasModelAnchor>();
    digits.modelHeight = 1;
    digits.fill = 0.9f;
    digits.footShare = 0.05f;
    digits.yawDegrees = 0;   // text runs along +x: it must not be turned round
    c.previewTitle = &font;
}

// One slot of the carousel: the model holder (its first child) and the price tag of a stick not
// yet bought. No card behind the model: the interface draws over the 3D view and would hide it.
Object& BuildSlot(World& w) {
    Object& slot = Node(w, nullptr, "Slot", At({0.5f, 0.5f}, {0, 0}, {kSlotWidth - 24, kBandHeight - 30}));
    // A press on a stick brings it into focus, as a swipe to it would.
    AddImage(slot, Color::White().WithAlpha(0), nullptr, true);
    slot.Add<Button>();
    slot.Add<BtnManager>().actionId = StickSceneController::kActionFocusSlot;
    auto& anchor = w.Create("Holder", &slot).Add<CanvasModelAnchor>();
    anchor.fill = 0.7f;
    anchor.footShare = 0.2f;
    Image& tag = MakeRoundedImage(w, &slot, "Locked", At({0.5f, 0}, {0, 34}, {150, 52}), {0, 0, 0, 0.45f}, 26);
    MakeImage(w, &tag.object(), "CoinIcon", At({0, 0.5f}, {28, 0}, {40, 40}), kInk, Icon("Coin"));
    MakeLabel(w, &tag.object(), "Price", Fill({50, 0}, {14, 0}), "100", 34, kGold).bold = true;
    tag.object().transform.SetLocalScale({0, 0, 0});
    return slot;
}

void BuildCarousel(World& w, Object& canvas, StickSceneController& c) {
    Object& band = Entrance(Node(w, &canvas, "CarouselBand", Band(0.3f, 0, kBandHeight)), c);
    // The page in focus settles over this faint halo and its bar.
    MakeRoundedImage(w, &band, "FocusHalo", At({0.5f, 0.5f}, {0, 0}, {kSlotWidth - 12, kBandHeight - 14}), kPrimary.WithAlpha(0.12f), 44);
    MakeRoundedImage(w, &band, "FocusBar", At({0.5f, 0}, {0, 4}, {120, 12}), kPrimary, 6);
    Object& content = Node(w, &band, "Content", At({0.5f, 0.5f}, {0, 0}, {kSlotWidth, kBandHeight}));
    auto& list = band.Add<VexaPanelMakerX>();
    list.panelRoot = &band;
    list.content = &content;
    list.pageTemplate = Prefab{[](World& world) -> Object& {
        return Node(world, nullptr, "Page", At({0.5f, 0.5f}, {0, 0}, {kSlotWidth, kBandHeight}));
    }};
    list.direction = 1;
    list.firstItem = StickSceneController::kRandomStick;
    list.itemsPerPage = 1;
    list.pagesAround = 3;
    list.pageWidth = kSlotWidth;
    list.pageHeight = kBandHeight;
    list.dragFactor = 50;
    list.flingSpeed = 6;
    list.flingDeceleration = 30;
    c.carousel = &list;
    c.slotTemplate = Prefab{BuildSlot};
}

ButtonParts ActionButton(World& w, Object& area, const char* name, const char* label, Color fill, int actionId) {
    ButtonStyle style;
    style.fill = fill;
    style.label = label;
    style.fontSize = 56;
    style.radius = 80;
    ButtonParts b = MakeButton(w, &area, name, At({0.5f, 0.5f}, {0, 0}, {560, 160}), style);
    b.manager->actionId = actionId;
    return b;
}

void BuildActions(World& w, Object& canvas, StickSceneController& c) {
    Object& area = Entrance(Node(w, &canvas, "Actions", {{0.5f, 0.12f}, {0.5f, 0.12f}, {0.5f, 0.5f}, {0, 0}, {560, 160}}), c);
    ButtonParts buy = ActionButton(w, area, "BuyButton", "^buy", kPink, StickSceneController::kActionBuy);
    // The label moves up; the price sits below it with a coin.
    if (RectTransform* r = buy.label->object().rect()) {
        r->SetAnchors({0, 0.45f}, {1, 1});
        r->sizeDelta = {-40, 0};
        r->anchoredPosition = {0, -6};
    }
    buy.label->fontSize = 48;
    Object& price = Node(w, buy.root, "PriceRow", {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 8}, {0, 0}});
    MakeImage(w, &price, "CoinIcon", At({0.5f, 0.5f}, {-64, 0}, {50, 50}), kInk, Icon("Coin"));
    Text& priceText = MakeLabel(w, &price, "Price", At({0.5f, 0.5f}, {32, 0}, {120, 60}), "100", 46, kGold, TextAlign::MiddleLeft);
    priceText.bold = true;
    c.priceText = &priceText;
    ButtonParts use = ActionButton(w, area, "UseButton", "^use", kPrimary, StickSceneController::kActionUse);
    ButtonStyle inUseStyle;
    inUseStyle.fill = kSecondary;
    inUseStyle.icon = "Btn_Done";
    inUseStyle.label = "^selected";
    inUseStyle.fontSize = 50;
    inUseStyle.radius = 80;
    inUseStyle.labelColor = kInkDim;
    ButtonParts inUse = MakeButton(w, &area, "InUseMarker", At({0.5f, 0.5f}, {0, 0}, {560, 160}), inUseStyle);
    inUse.manager->soundMode = BtnManager::kSilent;   // a marker, not an offer
    c.actionButtons = {buy.root, use.root, inUse.root};
}

void BuildPopup(World& w, Object& canvas, StickSceneController& c) {
    Object& popup = Node(w, &canvas, "Popup", Fill());
    AddImage(Node(w, &popup, "Shade", Fill()), kShade, nullptr, true);
    Object& page = Node(w, &popup, "NotEnoughCoins", Fill());
    Image& card = MakeRoundedImage(w, &page, "Card", At({0.5f, 0.5f}, {0, 0}, {860, 740}), kCard, 48);
    card.raycastTarget = true;
    MakeLabel(w, &card.object(), "Title", At({0.5f, 1}, {0, -90}, {760, 100}), "^not_enough_coins", 60).bold = true;
    MakeLabel(w, &card.object(), "Hint", At({0.5f, 1}, {0, -190}, {760, 80}), "^coins_for_video", 40, kInkDim);
    ButtonStyle video;
    video.fill = kPrimary;
    video.icon = "Btn_WatchAd0";
    video.label = "^watch_video";
    video.radius = 60;
    MakeButton(w, &card.object(), "VideoBtn", At({0.5f, 0.5f}, {0, 30}, {620, 128}), video).manager->actionId =
        StickSceneController::kActionVideo;
    menuscene::CoinsByPlaying(w, card.object(), At({0.5f, 0.5f}, {0, -110}, {760, 110}));
    ButtonStyle close;
    close.label = "^back";
    close.radius = 52;
    ButtonParts closer = MakeButton(w, &card.object(), "PopupClose", At({0.5f, 0}, {0, 90}, {400, 104}), close);
    closer.manager->actionId = StickSceneController::kActionClosePopup;
    c.backButtons.insert(c.backButtons.begin(), Ref<Button>(closer.button));
    c.popup = &popup;
    c.popupPages = {&page};
}

}  // namespace

void BuildStickScene(World& w) {
    AddPersistentObjects(w);   // only a scene loaded first keeps these copies
    Build3dView(w);
    Object& controllerObject = w.Create("StickSceneController");
    StickSceneController& c = controllerObject.Add<StickSceneController>();
    c.stillModel = [](Object& model) {
        if (auto* block = model.GetInChildren<BlockManager>(true)) block->enabled = false;
    };
    c.cameraColor = kNavy;
    c.previewTriggers = {"Jump", "Spin", "Wave"};
    Object& canvas = MakeCanvas(w, "StickUi", 10);
    BuildCarousel(w, canvas, c);
    BuildPreview(w, canvas, c);
    BuildTopBar(w, canvas, c);
    BuildActions(w, canvas, c);
    BuildPopup(w, canvas, c);
}

}  // namespace ts
