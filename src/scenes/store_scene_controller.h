#pragma once
// StoreSceneController: the store scene. It shows the coin balance and runs the two progress
// buttons: back up (the unlocked sticks, the highest world and every world's progress go to the
// game-services store) and restore (the stored progress is merged into the saved game, never
// lowering it). A used button shows its done mark.
#include "platform/engine/engine.h"
#include "menus/btn_manager.h"
#include "services/static_state.h"

#include <vector>

namespace ts {

class StoreSceneController : public Component, public SceneButtonActions {
public:
    struct Statics {
        Ref<StoreSceneController> Instance;
    };
    static inline StaticState<Statics> statics{"StoreSceneController"};
    static inline Ref<StoreSceneController>& Instance = statics.value.Instance;
    static constexpr int kRestore = 2, kBackUp = 3;
    static constexpr const char* kDoneSprite = "Zorvik/Images/Btn/Btn_Done";

    Ref<Text> coinsText;                                 // "{0:D4}"
    std::vector<Ref<Button>> backButtons;                // Escape / Back / pad B
    std::vector<Ref<Object>> entrances;                  // parts that grow into place when the scene opens
    static constexpr float kEntranceSeconds = 0.35f;

    void Awake() override;                               // the creation rule
    void Start() override;                               // camera, banner, balance, the entrance
    void Update() override;                              // takes Instance back when it went; the back keys

    static void AddCoins(int amount);                    // 0 only refreshes the label
    static void MarkDone(Object& button, bool done);     // stops its blink, fades it in, the done sprite
    bool RunButtonAction(const ButtonAction& action) override;
};

}  // namespace ts
