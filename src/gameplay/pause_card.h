#pragma once
// The pause of a solo run. Escape (or Back, or pad B), or the window losing focus, while the ball
// runs opens a card with resume and home; resume counts down 3, 2, 1 before the spin goes on.
// While the card or the countdown shows no game time passes (Time::held): walls, dots, the shield
// and the coin clock wait with the ball. When time runs again, MainController's rule for every
// pause gives the stick the shield of a continue. A two-player match is not paused: the other
// phones play on, so there the keys keep their usual meaning.
#include "platform/engine/engine.h"
#include "platform/engine/routine.h"

namespace ts {

class MainController;

class PauseCard : public Component {
public:
    static constexpr int kCountdownSeconds = 3;
    enum class Phase { Off, Card, Countdown };

    Ref<MainController> main;        // the scene's screens: game state, the play, home
    Ref<Object> card;                // the shade and card with resume and home
    Ref<Object> countdown;           // shown while counting down: a light shade and the label
    Ref<Text> countdownLabel;        // "3", "2", "1"

    bool TakeBack();                 // Escape: pauses a run, resumes from the card; true when taken
    void Open();                     // the card, with the time held (nothing when no run is on)
    void Resume();                   // the card's resume: the countdown, then play
    void Close();                    // everything off and the time running (home, a new attempt)
    Phase CurrentPhase() const { return phase_; }

    void Start() override;
    void Update() override;          // a focus loss during a run opens the card
    void OnDestroy() override;

private:
    bool RunIsOn() const;            // a solo attempt is running
    void Show(Phase phase);
    Routine CountDown();

    Phase phase_ = Phase::Off;
    RoutineId countdown_;
};

}  // namespace ts
