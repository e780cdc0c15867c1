#pragma once
// StickSceneController: the stick selection scene. A horizontal carousel shows one stick per
// page (the random stick, id -1, first); the stick in focus stands large in the preview with a
// random animation, and one of three buttons is offered: buy it, use it, or the in-use marker.
// The choice reaches play only through the saved "StickId" and "StickUnlocked".
#include "menus/btn_manager.h"
#include "menus/vexa_panel_maker_x.h"
#include "services/static_state.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class VexaPrefabFont;

class StickSceneController : public Component, public SceneButtonActions {
public:
    struct Statics {
        Ref<StickSceneController> Instance;
    };
    static inline StaticState<Statics> statics{"StickSceneController"};
    static inline Ref<StickSceneController>& Instance = statics.value.Instance;

    static constexpr int kBuyButton = 0, kUseButton = 1, kInUseButton = 2;
    static constexpr int kRandomStick = -1;
    // Button actions of this scene.
    static constexpr int kActionVideo = 10, kActionClosePopup = 11, kActionBuy = 99, kActionUse = 100;
    static constexpr int kActionFocusSlot = 12;   // a carousel slot, its stick as the parameter
    static constexpr int kOwnPriceFrom = 6;   // a buy button's parameter from here on is its own price
    static constexpr const char* kRandomStickPath = "Zorvik/Prefabs/StickRandom";

    // Scene values.
    std::vector<std::string> previewTriggers;
    std::shared_ptr<const AnimatorController> previewAnimation;
    Prefab slotTemplate;                           // one carousel slot; its first child takes the model
    Ref<Text> coinsText;
    Color cameraColor{0.07f, 0.08f, 0.14f, 1};
    std::array<Ref<Object>, 3> actionButtons;      // buy, use, in use
    Ref<Text> priceText;
    Ref<Object> previewHolder;
    Ref<VexaPanelMakerX> carousel;
    Ref<Object> popup;
    std::vector<Ref<Object>> popupPages;           // page 0 holds "VideoBtn"
    Ref<VexaPrefabFont> previewTitle;              // the focused stick's number, in the 3D view
    std::vector<Ref<Object>> entrances;            // interface parts that slide in when the scene opens
    std::vector<Ref<Button>> backButtons;          // Escape / Back / pad B: the first one a finger could press
    // The models are the play's sticks: the content stops their play component, which this scene
    // does not know.
    std::function<void(Object& model)> stillModel;

    // State.
    int currentStick = 0;                          // "StickId" as read at start
    std::string unlockedSticks = ",0,";            // "StickUnlocked" as read at start
    int shownStick = -10000;                       // the stick whose model is in the preview

    void Awake() override;
    void Start() override;
    void Update() override;                        // takes Instance back when it went; the back and arrow keys
    bool RunButtonAction(const ButtonAction& action) override;

    int FocusedStick() const;
    void FocusStick(int stick);                    // the carousel settles on it, as a swipe would
    void OnStickFocused(int page);
    void ShowActionButton(int index, bool animate);
    void LoadStickModel(int stick, Object& holder, bool preview);
    void BuildStickPage(int page, const PageObjects& objects);
    void AddCoins(int amount);
    void ShowPopup(int index);
    void HidePopup();

    bool IsOwned(int stick) const;                 // the random entry and stick 0 always are
    static int PriceOf(int stick, int buttonParam);
    static int ReadStickId();                      // "StickId", a value no stick has reads as 0

private:
    void Buy(const ButtonAction& action);
    void Use();
    void RequestVideo(const ButtonAction& action);
    void RefreshSlotLocks();
    void ShowSlotLock(Object& slot, int stick);
    void PlayEntrance();
};

}  // namespace ts
