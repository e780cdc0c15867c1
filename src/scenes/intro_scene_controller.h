#pragma once
// IntroSceneController: the controller of the opening scene. The scene's persistent objects start
// the game and its link buttons run the intro actions of BtnManager; the controller adds the
// credits panel the credits button opens, its closer, and the back keys.
#include "menus/btn_manager.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "services/static_state.h"

#include <vector>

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
    std::vector<Ref<Button>> backButtons;      // Escape / Back / pad B: the first one a finger could press
    Ref<Object> linksBack;                     // the links page's way back, hidden under the open credits

    void Awake() override;                     // takes Instance, registers the scene's actions
    void Update() override;                    // the back keys
    bool RunButtonAction(const ButtonAction& action) override;
    void RunBackRule() override;               // closes the credits panel
};

}  // namespace ts
