#include "content/selection_placeholders.h"

#include "content/ui_content.h"
#include "gameplay/play_ids.h"
#include "scenes/btn_manager.h"

namespace ts {

using namespace ui;

namespace {

void BuildPlaceholder(World& w, const char* titleKey, const char* icon) {
    MakeUiCamera(w, {0.07f, 0.08f, 0.14f, 1});
    Object& canvas = MakeCanvas(w, "SceneUi", 10);
    MakeImage(w, &canvas, "Icon", At({0.5f, 0.5f}, {0, 200}, {220, 220}), kInkDim, Icon(icon));
    MakeLabel(w, &canvas, "Title", At({0.5f, 0.5f}, {0, 0}, {960, 140}), titleKey, 96).bold = true;
    MakeLabel(w, &canvas, "Soon", At({0.5f, 0.5f}, {0, -110}, {900, 80}), "^coming_soon", 40, kInkDim);
    ButtonStyle back;
    back.icon = "Btn_Back";
    back.label = "^back";
    // Just under half the button's height of 120, so its ends are almost fully round.
    back.radius = 58;
    MakeButton(w, &canvas, "BackButton", At({0.5f, 0}, {0, 260}, {480, 120}), back).manager->targetScene = ToInt(TargetScene::Main);
}

}  // namespace

void BuildLevelScenePlaceholder(World& w) { BuildPlaceholder(w, "^levels", "Btn_Levels"); }
void BuildStickScenePlaceholder(World& w) { BuildPlaceholder(w, "^sticks", "Btn_Sticks"); }
void BuildStoreScenePlaceholder(World& w) { BuildPlaceholder(w, "^store", "Btn_Store"); }

}  // namespace ts
