// The pause card of a solo run and the countdown back into play.
#include "gameplay/pause_card.h"

#include "gameplay/main_controller.h"
#include "gameplay/sound_manager.h"

#include <string>

namespace ts {
namespace {

// The play track waits with the ball; the menu track of music mode 1 plays on, as it does
// through the whole attempt.
bool PlayTrackPauses() {
    const SoundManager* sound = SoundManager::Instance.get();
    return sound && sound->soundSetting == 0 && sound->musicMode == 2;
}

}  // namespace

void PauseCard::Start() { Show(Phase::Off); }

bool PauseCard::RunIsOn() const {
    const MainController* m = main.get();
    return m && m->gameState == GameState::Running && (!m->play || (m->play->Solo() && !m->play->Watching()));
}

void PauseCard::Show(Phase phase) {
    phase_ = phase;
    if (card) card->SetActive(phase == Phase::Card);
    if (countdown) countdown->SetActive(phase == Phase::Countdown);
    E().time.held = phase != Phase::Off;
}

void PauseCard::Open() {
    if (phase_ == Phase::Card || !RunIsOn()) return;
    if (countdown_) StopRoutine(countdown_);
    countdown_ = {};
    if (phase_ == Phase::Off && PlayTrackPauses()) SoundManager::Instance->PauseMusic();
    Show(Phase::Card);
}

void PauseCard::Resume() {
    if (phase_ != Phase::Card) return;
    Show(Phase::Countdown);
    countdown_ = StartRoutine(CountDown());
}

void PauseCard::Close() {
    if (countdown_) StopRoutine(countdown_);
    countdown_ = {};
    if (phase_ != Phase::Off) Show(Phase::Off);
}

bool PauseCard::TakeBack() {
    switch (phase_) {
        case Phase::Card: Resume(); return true;
        case Phase::Countdown: Open(); return true;
        case Phase::Off:
            if (!RunIsOn()) return false;
            Open();
            return true;
    }
    return false;
}

// Seconds of the wall clock: the game clock is the one standing still.
Routine PauseCard::CountDown() {
    for (int left = kCountdownSeconds; left > 0; --left) {
        if (countdownLabel) countdownLabel->SetText(std::to_string(left));
        float shown = 0;
        while (shown < 1) {
            co_await NextFrame{};
            shown += E().time.UnscaledDelta();
        }
    }
    countdown_ = {};
    Show(Phase::Off);
    if (PlayTrackPauses() && RunIsOn()) SoundManager::Instance->ResumeMusic();
}

void PauseCard::Update() {
    // The focus came back during the countdown: the player looks at the card again first.
    if (E().time.paused && phase_ != Phase::Card && RunIsOn()) Open();
    // The run ended some other way (a script's crash, a match): nothing must stay held.
    if (phase_ != Phase::Off && !RunIsOn()) Close();
    E().time.pausable = phase_ != Phase::Card && RunIsOn();
}

void PauseCard::OnDestroy() {
    if (phase_ != Phase::Off) E().time.held = false;
    E().time.pausable = false;
}

}  // namespace ts
