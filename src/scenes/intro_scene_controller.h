#pragma once
// IntroSceneController: the controller of the opening scene. The scene's persistent objects start
// the game and its link buttons run the intro actions of BtnManager; the controller adds the
// credits panel the credits button opens and its closer.
#include "menus/btn_manager.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "services/static_state.h"

namespace ts {

class IntroSceneController : public Component, public SceneButtonActions {
public:
    struct Statics {
        Ref<IntroSceneController> Instance;
    };
    static inline StaticState<Statics> statics{"IntroSceneController"};
    static inline Ref<IntroSceneController>& Instance = statics.value.Instance;
    // Beside the intro's own link ids (2, 3, 13), which BtnManager runs itself.
    static constexpr int kOpenCredits = 4, kCloseCredits = 5;

    Ref<Object> creditsPanel;                  // hidden until the credits button is pressed

    IntroSceneController() { receivesUpdate_ = false; }
    void Awake() override;                     // takes Instance, registers the scene's actions
    bool RunButtonAction(const ButtonAction& action) override;
    void RunBackRule() override;               // closes the credits panel
};

}  // namespace ts
