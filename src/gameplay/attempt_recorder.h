#pragma once
// AttemptRecorder: the play controller's log of a solo attempt as a Replay, and its playback.
//
// Recording: StartAttempt calls Begin, the frame step calls Frame once (it keeps the frame's game
// step and whether a tap reached the play), and ContinueAttempt and the shield after a pause call
// Mark. The attempt is over when the play leaves the running states and no continue follows:
// the result panel opening, the next attempt or the scene's end finish it: it is kept in the
// data folder (replay_keeper.h) and `finished` hears of it. Everything is kept in storage reserved up front, so a frame allocates nothing.
//
// Playback: Play(replay) arms the next StartAttempt with the replay's stick and level
// description; from then on Frame hands the play the recorded taps (the player's own are not
// looked at) and applies the continues and shields in their frames. Whoever drives the frames
// steps them by the replay's steps (a headless check, or a window showing it).
#include "gameplay/replay_format.h"
#include "services/static_state.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ts {

class MainScreen;
class PlayerController;

// A hash of what the attempt is (world, level, walls' description, stick) and of everything the
// play carries from one frame to the next: the score and states, the spin, the stick's direction
// and shield, the ball's turn and every cell's state, timer and wall height, bit for bit. Two runs that agree on it play on alike.
uint64_t PlayStateHash(const PlayerController& play, const MainScreen& screen);

class AttemptRecorder {
public:
    struct Statics {
        std::function<void(const Replay&)> finished;   // a recorded attempt is over (the keeper listens)
        bool recording = true;                        // off for runs that only play back (checks, benches)
    };
    static inline StaticState<Statics> recorderStatics{"AttemptRecorder"};

    struct Outcome {                                   // what the play came to, recorded or played back
        bool ended = false;
        uint32_t endFrame = 0;
        int score = 0;
        bool success = false;
        uint64_t stateHash = 0;
    };

    AttemptRecorder();

    // Hooks of the play controller.
    void Begin(const PlayerController& play, bool rebuild, bool quickBuild);   // a solo attempt starts
    int StickFor(int chosen) const;                    // playback: the recorded stick
    void LevelFor(int& world, int& level) const;       // playback: the recorded level
    bool QuickBuildFor(bool chosen) const { return armed_ ? playing_.quickBuild : chosen; }   // and its build
    void DescriptionFor(std::string& description) const;   // playback: the recorded walls
    bool Frame(PlayerController& play, const MainScreen& screen, bool tapped);   // the tap the play uses
    void Mark(ReplayMark mark);                        // a continue or a shield, in the coming frame
    void SceneEnds();                                  // finishes an attempt that is over
    bool Over() const { return mode_ == Mode::Recording && outcome_.ended; }   // ended; a continue may still come
    void FinishIfOver();                               // no continue will come: it is kept now

    // Playback.
    // The next StartAttempt plays it back; from the next frame on the game clock steps by the
    // replay's steps (Time::replayStep) until its last frame has run.
    void Play(const Replay& replay);
    bool PlayingBack() const { return mode_ == Mode::Playback; }
    bool PlaybackDone() const { return mode_ == Mode::Playback && frames_ > playing_.endFrame; }
    bool Armed() const { return armed_; }
    uint32_t FramesSeen() const { return frames_; }
    const Replay& Playing() const { return playing_; }
    void StopPlayback();

    const Outcome& Result() const { return outcome_; }   // of the attempt recorded or played last
    bool HasLast() const { return hasLast_; }
    const Replay& Last() const { return last_; }         // the last finished recording

private:
    enum class Mode { Off, Recording, Playback };
    void RecordStep(float seconds);
    bool PlayBackMarks(PlayerController& play, uint32_t frame);
    void SeeEnd(const PlayerController& play, const MainScreen& screen, uint32_t frame);
    void Finish();
    float NextStep();                                  // of the replay playing back, frame after frame

    Mode mode_ = Mode::Off;
    Replay current_, last_, playing_;
    bool hasLast_ = false, armed_ = false;
    uint32_t frames_ = 0;
    size_t nextEvent_ = 0;
    size_t run_ = 0;
    uint32_t usedInRun_ = 0;
    bool wasInPlay_ = false, wasStopped_ = false;
    Outcome outcome_;
};

}  // namespace ts
