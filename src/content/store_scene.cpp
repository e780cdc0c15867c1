// The store scene: the coin counter and the two progress buttons, back up and restore, each a
// white sign on a coloured disc that turns into a check mark once used.
#include "content/menu_scene_parts.h"
#include "content/selection_scenes.h"
#include "content/sprites.h"
#include "gameplay/play_ids.h"
#include "menus/btn_manager.h"
#include "scenes/store_scene_controller.h"
#include "menus/vexa_transform_tween.h"

namespace ts {

using namespace ui;
using namespace menuscene;

namespace {

constexpr float kDisc = 230;
// The store's camera stands high and looks down toward -z (the menu camera's second set-up):
// the water is brought nearer so its far edge runs just under the card.
constexpr Vec3 kWaterCentre{0, -7.5f, 36};
constexpr float kSkyFrom = 0.32f;

// The sign pulses until the button is used; MarkDone stops it and shows the check mark.
Button& ProgressButton(World& w, Object& card, const char* name, float x, Color disc, const char* icon, const char* label, int action) {
    Object& column = Node(w, &card, std::string(name) + "Column", At({0.5f, 1}, {x, -330}, {360, 420}, {0.5f, 1}));
    MakeImage(w, &column, "Disc", At({0.5f, 1}, {0, -20}, {kDisc, kDisc}, {0.5f, 1}), disc, CircleSprite(E().resources))
        .raycastTarget = false;
    Object& root = Node(w, &column, name, At({0.5f, 1}, {0, -20}, {kDisc, kDisc}, {0.5f, 1}));
    Image& sign = AddImage(root, kInk, Icon(icon), true);
    sign.preserveAspect = true;
    Button& button = root.Add<Button>();
    root.Add<BtnManager>().actionId = action;
    Text& caption = MakeLabel(w, &root, "Text", At({0.5f, 0}, {0, -90}, {360, 100}), label, 46);
    caption.bold = true;
    E().tweens.Fade(sign, 0.55f, 0.8f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    return button;
}

// A part that grows into place when the scene opens.
void Entrance(Object& o, StoreSceneController& c) {
    o.Add<VexaTransformTween>();
    c.entrances.emplace_back(&o);
}

}  // namespace

void BuildStoreScene(World& w) {
    SceneFrame frame = BuildSceneFrame(w, kNavy, kSkyFrom);
    frame.water->transform.SetLocalPosition(kWaterCentre);
    Object& canvas = *frame.canvas;
    Object& holder = w.Create("StoreSceneController");
    auto& controller = holder.Add<StoreSceneController>();

    Text& title = MakeLabel(w, &canvas, "Title", At({0.5f, 1}, {0, -215}, {760, 110}), "^store", 80);
    title.bold = true;
    Entrance(title.object(), controller);
    Image& card = MakeRoundedImage(w, &canvas, "ProgressCard", At({0.5f, 0.5f}, {0, 60}, {880, 860}), kSecondary.WithAlpha(1), 56);
    MakeLabel(w, &card.object(), "Heading", At({0.5f, 1}, {0, -100}, {760, 90}), "^progress", 56).bold = true;
    MakeLabel(w, &card.object(), "Help", At({0.5f, 1}, {0, -215}, {760, 120}), "^backup_help", 36, kInkDim);
    ProgressButton(w, card.object(), "BackUpButton", -200, kPrimary, "Btn_BackUp", "^back_up", StoreSceneController::kBackUp);
    ProgressButton(w, card.object(), "RestoreButton", 200, kPink, "Btn_Restore", "^restore", StoreSceneController::kRestore);
    Entrance(card.object(), controller);

    ButtonParts home = BackButton(w, &canvas, "BackButton");
    home.manager->targetScene = ToInt(TargetScene::Main);
    controller.backButtons.emplace_back(home.button);
    controller.coinsText = &CoinCounter(w, &canvas);
    Entrance(*home.root, controller);
    Entrance(*controller.coinsText->object().Parent(), controller);
}

}  // namespace ts
