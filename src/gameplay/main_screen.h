#pragma once
// MainScreen: what the play asks of the main scene's screens. It holds the state every play
// component tests (`gameState`, `startAllowed`, `currentPanel`) and the intents that change it;
// MainController is the one implementation. The play code includes this header, never the
// controller's, so the screens and the play can change apart.
#include "gameplay/play_ids.h"
#include "platform/engine/engine.h"

#include <vector>

namespace ts {

class MainScreen : public Component {
public:
    static constexpr int kKeepColor = -2;           // TweenBackgroundColor: stay on the current colour
    static constexpr int kNewRandomColor = -1;      // any index outside the palette: a random other one

    GameState gameState = GameState::Menu;
    int startAllowed = 1;                           // StartAttempt is refused while 0
    PanelFlow currentPanel = PanelFlow::Home;       // last flow opened (pop-up, languages, start hint leave it)
    bool requireSecondStick = true;                 // coin continue needs a second stick unlocked
    int continueWorldLimit = -1;                    // coin continue needs WorldMax above this (when >= 0)
    // Designer colours the play's own panels share.
    Color unavailableColor{0.5f, 0.5f, 0.5f, 1};
    std::vector<Color> stateColors{Color::White(), Color::White(), Color::White()};   // 1 video ready, 2 affordable

    // Intents of the play.
    void EnterPlay();                               // the in-game display alone; start refused until the end
    void SetGameState(GameState state) { gameState = state; }
    void EndPlay();                                 // attempt over; start stays refused until the result allows it
    void ShowContinueOffer() { OpenPanel(PanelFlow::ContinueOffer); }
    void ShowResult() { OpenPanel(PanelFlow::Result); }
    void MarkStartAllowed() { startAllowed = 1; }

    // Panels.
    virtual void OpenPanel(PanelFlow id) = 0;
    virtual void ShowPanelObject(PanelObject id) = 0;
    virtual void HidePanelObject(PanelObject id) = 0;
    virtual void HideOverlayPanels() = 0;
    virtual void RunBackRule() = 0;                 // leave an overlay: back to the attempt or the last panel
    virtual void AddCoins(int delta) = 0;           // balance change (saved) and coin label refresh
    virtual void TweenBackgroundColor(int index, float seconds) = 0;

    Color StateColor(size_t i) const { return i < stateColors.size() ? stateColors[i] : Color::White(); }
};

inline void MainScreen::EnterPlay() {
    HideOverlayPanels();
    HidePanelObject(PanelObject::CoinBar);
    ShowPanelObject(PanelObject::InGame);
    startAllowed = 0;
    currentPanel = PanelFlow::Attempt;
}

inline void MainScreen::EndPlay() {
    startAllowed = 0;
    gameState = GameState::Over;
}

}  // namespace ts
