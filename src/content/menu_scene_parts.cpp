// Building the parts the menu scenes share: camera, canvas and tinted backdrop.
#include "content/menu_scene_parts.h"

#include "content/decorations.h"
#include "content/selection_scenes.h"
#include "gameplay/main_controller.h"
#include "menus/btn_manager.h"
#include "services/localization_service.h"

namespace ts::menuscene {

using namespace ui;

// The water is only pointed to by the frame, while the sky is an image on the canvas. The
// decoration node is made last, so it draws over the sky.
SceneFrame BuildSceneFrame(World& w, Color background, float skyFrom) {
    SceneFrame frame;
    frame.camera = MakeUiCamera(w, background).Get<Camera>();
    AddSelectionLight(w);
    frame.water = &AddSelectionWater(w);
    frame.canvas = &MakeCanvas(w, "SceneUi", 10);
    // Stretched between its anchors with no extra size: a skyFrom of 0.4 covers the top 60% of the
    // canvas at any resolution.
    frame.background = &MakeImage(w, frame.canvas, "Background", {{0, skyFrom}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, background);
    frame.background->raycastTarget = false;
    Node(w, frame.canvas, kDecorationLayerName, Fill());
    return frame;
}

ButtonParts BackButton(World& w, Object* parent, std::string name) {
    ButtonStyle style;
    style.icon = "Btn_Back";
    style.radius = 62;
    // A radius of half the 124 side makes the button a full circle.
    return MakeButton(w, parent, std::move(name), At({0, 1}, {100, -100}, {124, 124}), style);
}

Text& CoinCounter(World& w, Object* parent) {
    // The pivot on the right edge keeps that edge 36 in from the corner; the pill spans from 326
    // to 36.
    return MakeCoinPill(w, parent, "Coins", At({1, 1}, {-36, -100}, {290, 96}, {1, 0.5f}), "0000");
}

Text& CoinsByPlaying(World& w, Object& parent, const Place& place) {
    Text& line = MakeLabel(w, &parent, "CoinsByPlaying", place, "^coins_by_playing", 38, kGold);
    if (auto* localized = line.object().Get<LocalizedText>()) {
        localized->args = {std::to_string(MainController::kPlaySecondsPerCoin)};
        // The label already exists when its args are set, so its text has to be built again.
        localized->Refresh();
    }
    return line;
}

}  // namespace ts::menuscene
