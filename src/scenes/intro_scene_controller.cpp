// The opening scene's controller: the credits panel.
#include "scenes/intro_scene_controller.h"

#include "platform/engine/instance_rule.h"
#include "scenes/menu_scene_helpers.h"
#include "services/scene_names.h"

namespace ts {

void IntroSceneController::Awake() {
    if (!ClaimInstance(Instance, *this, InstanceLifetime::Scene)) return;
    BtnManager::RegisterSceneActions(std::string(scene_names::kIntro), [] { return static_cast<SceneButtonActions*>(Instance.get()); });
}

void IntroSceneController::Update() { PressBackButton(backButtons); }

bool IntroSceneController::RunButtonAction(const ButtonAction& action) {
    if (action.actionId == kOpenCredits && creditsPanel) {
        creditsPanel->SetActive(true);
        if (linksBack) linksBack->SetActive(false);   // on a short screen it would peek out by the card's own
    } else if (action.actionId == kCloseCredits) {
        RunBackRule();
    }
    return false;
}

void IntroSceneController::RunBackRule() {
    if (creditsPanel) creditsPanel->SetActive(false);
    if (linksBack) linksBack->SetActive(true);
}

}  // namespace ts
