#pragma once
// The main scene's user interface: its panels, `gameState` (which every play component tests),
// the coin counter, the result screen with its records, the coins paid for play time, the continue
// offer with its countdown, the language list and the main scene's button actions. The panel
// flows, panel objects and action ids are named in gameplay/play_ids.h.
//
// Split by concern: main_controller.cpp (state, panels, back rule, keys), main_controller_panels.cpp
// (result, continue offer, language list), main_controller_actions.cpp (button actions). The play
// is reached through PlayControl and reaches this through MainScreen, which holds the game state.
#include "gameplay/main_screen.h"
#include "gameplay/play_control.h"
#include "gameplay/play_ids.h"
#include "platform/engine/engine.h"
#include "menus/btn_manager.h"
#include "services/static_state.h"

#include <string>
#include <vector>

namespace ts {

class VexaPanelMaker;
class PauseCard;
class PeerTransport;
struct PageObjects;

class MainController : public MainScreen, public SceneButtonActions {
public:
    // Short names of the gameState values for the play code and its readers.
    static constexpr GameState kMenu = GameState::Menu, kOver = GameState::Over, kRunning = GameState::Running,
                               kReady = GameState::Ready, kContinued = GameState::Continued;
    static constexpr int kRulesMessage = 0;         // the message part with the two-player rules
    static constexpr float kContinueSeconds = 5;    // the continue offer's countdown
    static constexpr float kStartRefusalSeconds = 0.25f;   // play refused this long after the result opens

    struct Statics {
        Ref<MainController> Instance;
        float playClock = 0;                        // seconds of running play not yet paid in coins
    };
    static inline StaticState<Statics> statics{"MainController"};
    static inline Ref<MainController>& Instance = statics.value.Instance;
    static inline float& playClock = statics.value.playClock;
    static constexpr int kPlaySecondsPerCoin = 10;  // running play earns one coin per whole such span

    Ref<PlayControl> play;                          // the scene's play (wired with the scene)
    Ref<PauseCard> pauseCard;                       // a solo run's pause (Escape, focus loss)

    // Scene objects (designer).
    std::vector<Ref<Object>> panels;                // index = PanelObject
    Ref<Text> coinLabel;
    Ref<Text> homeCoinLabel;                  // the balance on the home panel, which hides the coin bar
    Ref<Object> coinContinueHint;             // under a coin continue that waits for a second stick
    Prefab coinFlyTemplate;                         // carries the earned-coins notice
    Prefab plusTextTemplate;                        // "+N" label used when there is no coin-fly template
    Ref<Object> messageBox;
    std::vector<Ref<Object>> messageParts;
    Ref<Object> endlessResultGroup, levelResultGroup;
    Ref<Text> resultHeader, resultTitle, bestLabel, launchBestLabel, recordLabel;
    Ref<Image> adCountdownImage, coinCountdownImage, coinPriceImage;
    Ref<Object> stickButton, levelButton, thirdHomeButton;
    Ref<Object> watchButton;                        // the result panel's Watch, shown when there is an attempt to watch
    Vec3 stickButtonHome{0}, levelButtonHome{0}, thirdHomeButtonHome{0};
    Ref<VexaPanelMaker> languageList;               // the vertical paging panel of languages
    Prefab languageButtonTemplate;
    float languageRowHeight = 160;
    // Keys and pads: the buttons Space / Enter / A press on the home and result panels, and the
    // buttons Escape / B press, first clickable one wins.
    std::vector<Ref<Button>> playButtons;
    std::vector<Ref<Button>> backButtons;

    // Designer colours.
    Color enabledColor = Color::White(), disabledColor{0.5f, 0.5f, 0.5f, 1};
    Color priceEnabledColor = Color::White(), priceDisabledColor{0.5f, 0.5f, 0.5f, 1};
    Color successColor{0.4f, 1, 0.5f, 1}, gameOverColor{1, 0.4f, 0.4f, 1}, currentLanguageColor{1, 0.85f, 0.3f, 1};

    // Panels.
    void ShowPanelObject(PanelObject id) override;  // activate panels[id]
    void HidePanelObject(PanelObject id) override;  // deactivate panels[id]
    void HideOverlayPanels() override;              // every panel but the coin bar off
    void ShowHomeOrHud(PanelFlow id);               // Result: coin bar, result, in-game; Home: home without coin bar
    void OpenPanel(PanelFlow id) override;          // the panel flow of the main scene
    void RunBackRule() override;                    // leave an overlay: back to the attempt or the last panel
    void AddCoins(int delta) override;              // balance change (saved) and coin label refresh
    void TweenBackgroundColor(int index, float seconds) override;   // background to a palette colour
    void ContinueTimeout();                         // the continue offer ran out: result panel
    void ShowMessage(int part);                     // the message box with one part shown
    void HideMessage();
    void EnableStart() { MarkStartAllowed(); }
    void PlayOnArrival();                           // a level picked to play: its attempt, "tap to start"
    void BuildLanguagePage(int page, const PageObjects& objects);

    // Button actions of the main scene; true when the click ended early.
    bool RunButtonAction(const ButtonAction& action) override;
    void OnButtonStart(BtnManager& button) override;   // the sound button shows the setting

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Object* Panel(PanelObject id) const;
    void HandleKeys();
    void ShieldAfterPause();
    bool Solo() const { return !play || play->Solo(); }
    bool RoomPlay() const;
    static bool PressFirstClickable(const std::vector<Ref<Button>>& buttons);
    // Panel steps.
    void RestartMenuMusic(PanelFlow id);
    void PayPlayTime();
    void ShowEarnedCoins(int coins);
    void OpenResultPanel(PanelFlow previousPanel);
    void ShowResultTexts();
    void CountFinishedPlay();
    void PlaceHomeButtons();
    void OpenContinueOffer();
    void OpenLanguageList();
    void OpenTwoPlayerEntry();
    void FillRulesMargin();                         // the rules' "@" becomes the winning lead
    void AnimateEntrance(PanelFlow id);
    Routine EnableStartLater();
    static Routine ContinueCountdown();
    // Actions.
    bool OpenPanelFromButton(PanelFlow panel);
    void RunAction(const ButtonAction& action);
    void PressPlay();
    void CycleSoundSetting(BtnManager* source);
    void ToggleViewSetting(MainAction which);           // reduced motion or high contrast, saved
    void RefreshViewToggles();
    void ChooseContinue(MainAction action);
    void Restart();
    void KeepStartTapForQuickRetry();
    void RunTwoPlayerAction(MainAction action);
    void ResetTwoPlayerState();
    void LeaveMatch();
    void CloseOwnRoom(PeerTransport& net);
    void ChooseLanguage(int item);

    bool wasPaused_ = false;
};

}  // namespace ts
