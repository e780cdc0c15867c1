#pragma once
// LevelSceneController: the world and level selection. Two paging panels (the worlds, then the
// levels of the chosen world), the coin counter, the next world for sale and the popup that
// offers a rewarded video when coins are short. The choice reaches play only through "World"
// and the chosen world's progress record.
#include "platform/engine/engine.h"
#include "menus/btn_manager.h"
#include "services/static_state.h"

#include <vector>

namespace ts {

class VexaPanelMaker;
class VexaPrefabFont;
struct PageObjects;

class LevelSceneController : public Component, public SceneButtonActions {
public:
    // Statics: the selection lives across scene loads.
    struct Statics {
        Ref<LevelSceneController> Instance;
        int selectedWorld = 0, maxWorld = 0, selectedLevel = 1, maxLevel = 1, levelFlag = 0;
    };
    static inline StaticState<Statics> statics{"LevelSceneController"};
    static inline Ref<LevelSceneController>& Instance = statics.value.Instance;
    static inline int& selectedWorld = statics.value.selectedWorld;
    static inline int& maxWorld = statics.value.maxWorld;
    static inline int& selectedLevel = statics.value.selectedLevel;
    static inline int& maxLevel = statics.value.maxLevel;
    static inline int& levelFlag = statics.value.levelFlag;

    // The scene's action ids.
    static constexpr int kRefuse = 0, kShowWorlds = 1, kClosePopup = 2, kWatchVideo = 10, kBuyWorld = 49,
                         kOpenWorld = 50, kPlayArcade = 51, kPlayLevel = 60;
    static constexpr int kWorldsPanel = 0, kLevelsPanel = 1;
    static constexpr float kPanelStep = 1024;           // a switch moves both panels by a canvas width

    // Scene values.
    Ref<Text> coinsText;                                // "{0:D4}"
    Ref<Text> levelTitleText;                           // "{0:D2}-{1:D3}": world, current level (kept unseen)
    Ref<VexaPrefabFont> levelTitleFont;                 // the same title as it is seen, one template a character
    Ref<Image> backgroundImage;                         // tinted with the shown panel's backgroundColor
    Color currentWorldColor = Color::White();
    Color currentLevelColor = Color::White();
    Prefab worldButtonTemplate;                         // children "Text", "Unlock", "Unlocked", "Locked"; action 50
    Prefab levelButtonTemplate;                         // children "Text", "Locked"; action 60
    std::vector<Color> palette;                         // at least 6
    std::vector<Ref<VexaPanelMaker>> panels;            // 0 worlds, 1 levels
    std::vector<Ref<Object>> panelHeaders;              // moved with each panel
    Ref<Object> popup;
    std::vector<Ref<Object>> popupPages;                // page 0 holds "VideoBtn" with a child "Image"
    std::vector<Ref<Button>> backButtons;               // Escape / Back / pad B: the first one a finger could press
    std::vector<Ref<Object>> entrances;                 // parts that grow into place when the scene opens
    static constexpr float kEntranceSeconds = 0.35f, kPanelEntranceSeconds = 0.25f;

    int helpLevelUsed = 0;
    int switchBusy = 0;                                 // panel moves not yet completed

    void Awake() override;                              // the creation rule; reads "HelpLevelUsed"
    void Start() override;
    void Update() override;                             // the back keys

    void FillPanel(int panel);
    void SwitchPanel(int target);
    void BuildWorldPage(int page, const PageObjects& objects);
    void BuildLevelPage(int page, const PageObjects& objects);
    void AddCoins(int amount);                          // 0 only refreshes the label
    void ShowPopup(int index);
    void HidePopup();
    bool RunButtonAction(const ButtonAction& action) override;

    int ShownPanel() const { return shownPanel_; }
    VexaPanelMaker* Panel(int index) const;

private:
    void BuyWorld(BtnManager& source, int world);
    void OpenWorld(BtnManager& source, int world);
    void PlayArcade(int world);
    void PlayLevel(BtnManager& source, int level);
    void WatchVideo(BtnManager& source);
    void ReadWorlds();                                  // selectedWorld and maxWorld from the saves, in range
    void RegisterRewardRoute();
    void MovePanel(int index, bool isTarget);
    void TintBackground(Color color, bool asTween);     // the image and the camera's clear colour

    int shownPanel_ = kWorldsPanel;
};

}  // namespace ts
