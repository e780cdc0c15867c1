#pragma once
// BtnManager: the component on every clickable control. Its fields say what a click does: switch
// scene, destroy an object, or run the scene's action for `actionId` (main scene: also a panel to
// open). It plays the button sounds by its `soundMode`.
#include "platform/engine/engine.h"
#include "services/static_state.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class BtnManager;

// `BtnManager::targetScene`: the scenes a click switches to (6 to 99 do nothing, and the two
// destroy values are BtnManager's own).
enum class TargetScene : int { Main = 1, Stick = 2, Level = 3, Store = 4, Intro = 5 };

// The intro scene's action ids: its three links.
enum class IntroAction : int { MakerPage = 2, MusicCredits = 3, StoreLink = 13 };

// What one click asks of its scene; `source` is the clicked button (none for a message window's
// button, which only carries an action id).
struct ButtonAction {
    static constexpr int kNoPanel = -1;
    int panelToOpen = kNoPanel;
    int actionId = 0;
    int actionParam = 0;
    BtnManager* source = nullptr;
};

// A scene controller that runs its scene's button actions. True when the action ended the click
// early (no after-sound).
class SceneButtonActions {
public:
    virtual ~SceneButtonActions() = default;
    virtual bool RunButtonAction(const ButtonAction& action) = 0;
    virtual void OnButtonStart(BtnManager& /*button*/) {}   // a button of the scene starts listening
    virtual void RunBackRule() {}                           // leave an overlay panel
};

// What the buttons play and show of the sound player; it fills these in when it is created.
struct ButtonSounds {
    std::function<void()> click, refusal;
    std::function<int()> soundSetting;   // 0 all on, -1 music off, 1 all off
};

// How a switch to the main or stick scene goes behind the loading screen; the scene loader fills
// it in when it is created, so the buttons need not know it. False: no loader took the switch.
struct ButtonSceneLoader {
    std::function<bool(std::string_view sceneName)> loadBehindScreen;
};

class BtnManager : public Component {
public:
    // targetScene values beyond the five scenes.
    static constexpr int kDestroyParent = -100, kDestroySelf = -99;
    static constexpr int kFirstInertTarget = 6, kLastInertTarget = 99;   // a click on these switches nothing
    static constexpr int kNoSceneTarget = 7;    // the inert target of a button another component acts for
    // soundMode values.
    static constexpr int kSilent = 0, kClickBefore = 1, kClickAfter = 2, kRefusalAfter = -1;

    int panelToOpen = ButtonAction::kNoPanel;   // main scene: a panel to open instead of an action
    int actionId = 0;                    // interpreted per scene
    int actionParam = 0;
    int soundMode = kClickBefore;
    int targetScene = 0;                 // 1 Main, 2 Stick, 3 Level, 4 Store, 5 Intro; 6..99 nothing
    Ref<Button> button;                  // the control on the same object

    void Awake() override;               // takes the button
    void Start() override;               // listens to it; the main scene's sound button shows the setting

    void OnClick();                      // the dispatcher
    void RefreshSoundIcon();             // "Btn_SoundOn" / "Btn_MusicOff" / "Btn_SoundOff" on the child "Image", its words on "Text"
    void StopBlink();                    // every tween on this object stops, uncompleted

    static Routine RequestShareRoutine();   // asks the share service for a screenshot share
    static void GoToScene(std::string_view sceneName);   // MainScene and StickScene behind the loading screen
    static void ReturnFromPanel();       // the main scene's back rule
    static std::string_view SceneName(int targetScene);  // the scene a target number names; empty for others
    static void PlayClick();
    static void PlayRefusal();
    // Runs an action id in the active scene as a button would (the message window's button).
    static bool DispatchAction(const ButtonAction& action);
    static void RunIntroAction(int actionId);   // the intro scene's three links
    static bool IsIntroLink(int actionId);      // one of those three; the intro's controller runs the others

    // A scene's controller registers how to find its actions; a scene without one has its
    // actions found on its objects.
    static void RegisterSceneActions(std::string scene, std::function<SceneButtonActions*()> find);
    struct SceneActions {
        std::string scene;
        std::function<SceneButtonActions*()> find;
    };
    struct Statics {
        ButtonSounds sounds;
        ButtonSceneLoader sceneLoader;
        std::vector<SceneActions> sceneActions;
    };
    static inline StaticState<Statics> statics{"BtnManager"};
    static inline ButtonSounds& sounds = statics.value.sounds;
    static inline ButtonSceneLoader& sceneLoader = statics.value.sceneLoader;

private:
    static SceneButtonActions* RegisteredActions(std::string_view scene);
    static SceneButtonActions* ActionsOf(std::string_view scene);
};

}  // namespace ts
