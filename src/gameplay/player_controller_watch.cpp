// The play controller: an attempt watched again. The replay's attempt starts in the frame after
// the request, from the frame step, so that its first frame is stepped by its first recorded
// step as every later one is; the recorder then hands the play the recorded taps. A press while
// watching doubles the speed (two recorded frames a frame), a second press skips the rest.
#include "gameplay/main_screen.h"
#include "gameplay/player_controller.h"

namespace ts {

void PlayerController::Watch(const Replay& replay) {
    MainScreen* s = Screen();
    if (!s || InPlay(s->gameState) || !Solo()) return;
    // An attempt laid on an empty ball is watched on one: the build's sink step did not run.
    if (!replay.rebuild && !level.cells.empty()) level.Resize(0, object().world(), cellTemplate, cellContainer.get(), nullptr);
    recorder.Play(replay);
    watchPending_ = true;
    watchFrame_ = GameTime().FrameCount() + 1;
}

void PlayerController::WatchLast() {
    if (!CanWatchLast()) return;
    recorder.FinishIfOver();   // the result panel is up: no continue comes
    if (recorder.HasLast()) Watch(recorder.Last());
    else Watch(Replay(recorder.Playing()));   // a file watched (nothing recorded here): again
}

bool PlayerController::StartDueWatch(MainScreen& s) {
    if (!watchPending_ || GameTime().FrameCount() < watchFrame_) return false;
    watchPending_ = false;
    s.SetGameState(GameState::Over);   // as the restart button: whatever was on is over
    s.MarkStartAllowed();
    StartAttempt();
    return true;
}

// The first press watches at twice the speed, the next one skips the rest.
bool PlayerController::SkipWatch(bool pressed) {
    if (!pressed || !recorder.PlayingBack() || recorder.PlaybackDone()) return false;
    if (E().framesPerStep == 1) {
        E().framesPerStep = 2;
        return true;
    }
    recorder.StopPlayback();
    FailAttempt();
    return true;
}

}  // namespace ts
