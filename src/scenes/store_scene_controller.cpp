// The store scene: the coin balance, back up and restore.
#include "scenes/store_scene_controller.h"

#include "platform/engine/instance_rule.h"
#include "scenes/menu_scene_helpers.h"
#include "menus/vexa_transform_tween.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/scene_names.h"

namespace ts {

void StoreSceneController::Awake() {
    if (!ClaimInstance(Instance, *this, InstanceLifetime::Scene)) return;
    // Instance is looked up at each press, so the registration stays valid when Update takes
    // Instance back.
    BtnManager::RegisterSceneActions(std::string(scene_names::kStore), [] { return static_cast<SceneButtonActions*>(Instance.get()); });
}

void StoreSceneController::Start() {
    // A duplicate that lost the claim leaves the camera and labels alone.
    if (Instance.get() != this) return;
    GlobalGameHelper::PlaceMenuCamera(1);
    GlobalHelper::HideBanner();
    AddCoins(0);
    for (const Ref<Object>& part : entrances) GrowIn(part.get(), kEntranceSeconds);
}

void StoreSceneController::Update() {
    RetakeInstance(Instance, *this);
    PressBackButton(backButtons);
}

// The balance changes even when no store scene is open; only the label needs Instance.
void StoreSceneController::AddCoins(int amount) {
    const int coins = ChangeCoinsSaturated(amount);
    if (Instance && Instance->coinsText) Instance->coinsText->SetText(CoinLabelText(coins));
}

// Ends the blink before fading to full opacity over 0.1 s. With done false it stops there, and a
// sprite that fails to load leaves the old picture.
void StoreSceneController::MarkDone(Object& button, bool done) {
    if (auto* manager = button.Get<BtnManager>()) manager->StopBlink();
    Image* image = button.Get<Image>();
    if (!image) return;
    E().tweens.Fade(*image, 1, 0.1f);
    if (!done) return;
    if (auto sprite = E().resources.LoadSprite(kDoneSprite)) image->sprite = sprite;
}

bool StoreSceneController::RunButtonAction(const ButtonAction& action) {
    if (action.actionId == kBackUp) {
        // One press pushes parts 0, 1 and 2 in turn.
        for (int part : {0, 1, 2}) GlobalGameHelper::PushCloudCopy(part);
    } else if (action.actionId == kRestore) {
        GlobalGameHelper::PullCloudCopy();
    } else {
        // Leaves before the done mark, so an unknown action changes no button.
        return false;
    }
    if (action.source) MarkDone(action.source->object(), true);
    return false;
}

}  // namespace ts
