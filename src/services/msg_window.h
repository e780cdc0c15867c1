#pragma once
// The in-game message window ("Zorvik/Prefabs/MsgWindow"): a title bar, the message and one
// button that carries the caller's action id. It never blocks the frame loop, so it serves every
// platform. The button hands its action id to GlobalHelper::messageActionHandler (the menus'
// route) and closes the window; a window shown without a button closes on a tap anywhere, and
// every window closes on its "Close" child (the ✕ of its card) without an action.
#include "platform/engine/object.h"

namespace ts {

class MsgWindow : public Component {
public:
    static constexpr const char* kPrefabPath = "Zorvik/Prefabs/MsgWindow";

    int actionId = 0;                // set by ShowMessageBox
    // What the template gives the title and the button of its card "Panel"; a window shown
    // without them gives that height back, so a short notice sits on a small card.
    float titleRoom = 0, buttonRoom = 0, cardRadius = 0;

    void Awake() override;           // wires the button, the closer and the tap-to-close background
    void Press();                    // the button: deliver the action id, then close
    void TapOutside();               // the background: closes a window without a button
    void Close();
    bool HasButton() const;          // the "Button" child is shown
    void FitCard();                  // once its parts are shown or hidden
};

}  // namespace ts
