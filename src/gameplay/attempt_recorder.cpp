// The play's attempt log: recording a solo attempt as a Replay, and playing one back.
#include "gameplay/attempt_recorder.h"

#include "gameplay/block_manager.h"
#include "gameplay/main_screen.h"
#include "gameplay/player_controller.h"
#include "gameplay/replay_keeper.h"
#include "gameplay/score_manager.h"

#include <bit>
#include <string_view>

namespace ts {
namespace {

// Records a solo attempt as runs of equal frame steps plus marks tied to frame numbers, and feeds
// such a log back into the play. Begin chooses recording, playback or neither; Frame then runs
// once a frame, and frames_ is the clock that both directions share. SeeEnd notes a provisional
// outcome in either mode, which a continue can withdraw. Finish turns that outcome into the kept
// replay, trimmed to its end frame.
constexpr size_t kReservedRuns = 1 << 14;     // a quarter of an hour of frames that all step differently
constexpr size_t kReservedEvents = 1 << 13;   // taps of a quarter of an hour of frantic play

// Folds values into one running hash, so the order of the Add calls is part of the result.
class StateHasher {
public:
    // Takes the low byte first by shifting, which makes the result independent of the machine's
    // byte order.
    void Add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xFF;
            h_ *= 0x100000001B3ull;   // FNV-1a, 64 bits
        }
    }
    // Hashes the bit pattern, so even 0.0 and -0.0 count as different.
    void Add(float v) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(v))); }
    // Going through uint32_t keeps a negative number from filling the upper half: -1 is added as
    // 0xFFFFFFFF.
    void Add(int v) { Add(static_cast<uint64_t>(static_cast<uint32_t>(v))); }
    void Add(std::string_view text) {
        // The length goes in first, so text cannot run into the field after it unnoticed.
        Add(static_cast<uint64_t>(text.size()));
        for (char c : text) Add(static_cast<int>(static_cast<unsigned char>(c)));
    }
    void Add(const Quat& q) {
        Add(q.w);
        Add(q.x);
        Add(q.y);
        Add(q.z);
    }
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

int CurrentScore() { return ScoreManager::Instance ? ScoreManager::Instance->score : 0; }

}  // namespace

// A missing stick, ball, cell or wall adds nothing to the hash. Adding, dropping or reordering a
// field changes the value, and hashes stored in earlier replays then no longer match.
uint64_t PlayStateHash(const PlayerController& play, const MainScreen& screen) {
    StateHasher h;
    h.Add(PlayControl::currentWorld);
    h.Add(PlayControl::currentLevel);
    h.Add(std::string_view(play.levelDescription));
    h.Add(play.attemptStickId);
    h.Add(CurrentScore());
    h.Add(ToInt(screen.gameState));
    h.Add(static_cast<int>(play.playPhase));
    h.Add(play.succeeded);
    h.Add(play.spinSpeed);
    h.Add(play.maxSpinSpeed);
    if (const BlockManager* stick = play.stickBlock.get()) {
        h.Add(stick->direction);
        h.Add(static_cast<int>(stick->cellState));
        h.Add(stick->stateTimer);
    }
    if (play.worldBall) h.Add(play.worldBall->transform.LocalRotation());
    for (const Ref<BlockManager>& ref : play.cells) {
        const BlockManager* cell = ref.get();
        if (!cell) continue;
        h.Add(static_cast<int>(cell->cellState));
        h.Add(cell->stateTimer);
        if (const Object* wall = cell->wallPart.get()) {
            h.Add(wall->transform.LocalScale().z);
            h.Add(wall->ActiveSelf() ? 1 : 0);
        }
    }
    return h.Value();
}

AttemptRecorder::AttemptRecorder() {
    current_.steps.reserve(kReservedRuns);
    current_.events.reserve(kReservedEvents);
}

void AttemptRecorder::Begin(const PlayerController& play, bool rebuild, bool quickBuild) {
    // An ended attempt that no continue took back is kept here, before the reset below wipes its
    // outcome.
    if (mode_ == Mode::Recording && outcome_.ended) Finish();
    outcome_ = {};
    frames_ = 0;
    nextEvent_ = 0;
    // Starting as true lets SeeEnd notice an end even if the first frame is already out of play.
    wasInPlay_ = true;
    wasStopped_ = false;
    // Arming lasts for one start. Returning here leaves current_ untouched, since playback reads
    // from playing_.
    if (armed_) {
        armed_ = false;
        mode_ = Mode::Playback;
        return;
    }
    if (mode_ == Mode::Playback) GameTime().replayStep = -1;   // a new attempt over a watched one
    mode_ = recorderStatics.value.recording ? Mode::Recording : Mode::Off;
    if (mode_ == Mode::Off) return;
    Replay& r = current_;
    r.buildId = ReplayBuildId();
    r.world = PlayControl::currentWorld;
    r.level = PlayControl::currentLevel;
    r.levelDescription = play.levelDescription;
    r.stickId = play.attemptStickId;
    r.rebuild = rebuild;
    r.quickBuild = quickBuild;
    r.fixedClock = 0;
    // clear() keeps the vectors' capacity, so the storage reserved up front serves again.
    r.steps.clear();
    r.events.clear();
    r.score = 0;
    r.success = false;
    r.endFrame = 0;
    r.stateHash = 0;
}

// Answers with the recorded stick while armed. Begin disarms, so this, LevelFor, QuickBuildFor and
// DescriptionFor have to be asked before it.
int AttemptRecorder::StickFor(int chosen) const { return armed_ ? playing_.stickId : chosen; }

void AttemptRecorder::LevelFor(int& world, int& level) const {
    if (!armed_) return;
    world = playing_.world;
    level = playing_.level;
}

void AttemptRecorder::DescriptionFor(std::string& description) const {
    if (armed_) description = playing_.levelDescription;
}

// Copies the replay and sets the step for frame 0 at once; afterwards each Frame sets the step of
// the frame that follows it.
void AttemptRecorder::Play(const Replay& replay) {
    playing_ = replay;
    armed_ = true;
    run_ = 0;
    usedInRun_ = 0;
    GameTime().replayStep = NextStep();
}

void AttemptRecorder::StopPlayback() {
    // The clock and frame rate are put back just when a playback had hold of them, so the call is
    // harmless at other times.
    if (armed_ || mode_ == Mode::Playback) {
        GameTime().replayStep = -1;
        E().framesPerStep = 1;
    }
    armed_ = false;
    if (mode_ == Mode::Playback) mode_ = Mode::Off;
}

// Unrolls the runs: {0.016, 3 frames} and {0.033, 1 frame} give 0.016 three times, 0.033 once,
// then -1 for no more steps. The loop also passes over runs of zero frames.
float AttemptRecorder::NextStep() {
    while (run_ < playing_.steps.size() && usedInRun_ >= playing_.steps[run_].frames) {
        ++run_;
        usedInRun_ = 0;
    }
    if (run_ >= playing_.steps.size()) return -1;
    ++usedInRun_;
    return playing_.steps[run_].seconds;
}

void AttemptRecorder::Mark(ReplayMark mark) {
    if (mode_ != Mode::Recording) return;
    current_.events.push_back({frames_, mark});
}

void AttemptRecorder::RecordStep(float seconds) {
    std::vector<StepRun>& runs = current_.steps;
    // Steps are compared by bits, so a run joins only identical values and playback repeats them
    // exactly. Three frames of 0.016 become one entry with a count of 3.
    if (!runs.empty() && std::bit_cast<uint32_t>(runs.back().seconds) == std::bit_cast<uint32_t>(seconds)) {
        ++runs.back().frames;
        return;
    }
    runs.push_back({seconds, 1});
}

// The continues and shields of this frame, as they came in the recording; the tap, if any.
bool AttemptRecorder::PlayBackMarks(PlayerController& play, uint32_t frame) {
    bool tapped = false;
    const std::vector<ReplayEvent>& events = playing_.events;
    // The index only moves forward, so each mark is used once. A late mark still applies its
    // continue or shield, but a late tap is dropped because its frame no longer matches.
    for (; nextEvent_ < events.size() && events[nextEvent_].frame <= frame; ++nextEvent_) {
        switch (events[nextEvent_].mark) {
            case ReplayMark::Tap: tapped = events[nextEvent_].frame == frame; break;
            case ReplayMark::Continue: play.ContinueAttempt(); break;
            case ReplayMark::Shield: play.ShieldAfterPause(); break;
            case ReplayMark::StartKept: play.KeepStartTap(); break;
            case ReplayMark::Pause: break;
        }
    }
    return tapped;
}

// Returns the tap the play should act on: the player's own when recording or off, the recorded one
// in playback. The order matters: marks are read or written under the current number, then frames_
// advances, then the end is looked for.
bool AttemptRecorder::Frame(PlayerController& play, const MainScreen& screen, bool tapped) {
    if (mode_ == Mode::Off) return tapped;
    const uint32_t frame = frames_;
    if (mode_ == Mode::Playback) {
        if (frame > playing_.endFrame) return false;   // over: the result is waited for in real time
        // Starts the engine's fixed clock from the reading taken at the recording's first frame.
        if (frame == 0) E().SetFixedClock(playing_.fixedClock);
        tapped = PlayBackMarks(play, frame);
        // Sets the step for the next frame; at the end frame -1 gives the clock back.
        GameTime().replayStep = frame < playing_.endFrame ? NextStep() : -1.f;
        if (frame == playing_.endFrame) E().framesPerStep = 1;   // the result comes at the window's pace
    } else {
        if (frame + 1 >= kMaxReplayFrames) {   // hours of one attempt: beyond what a replay holds
            mode_ = Mode::Off;
            return tapped;
        }
        if (frame == 0) current_.fixedClock = E().FixedClock();
        const bool stopped = GameTime().Stopped();
        // Marks a pause once, on the frame where the clock is first seen stopped.
        if (stopped && !wasStopped_) Mark(ReplayMark::Pause);
        wasStopped_ = stopped;
        RecordStep(GameTime().Delta());
        if (tapped) Mark(ReplayMark::Tap);
    }
    ++frames_;   // marks from here on fall in the next frame
    SeeEnd(play, screen, frame);
    // With the result panel open the outcome stands, so the recording is closed.
    if (mode_ == Mode::Recording && outcome_.ended && screen.currentPanel == PanelFlow::Result) Finish();
    return tapped;
}

// The play leaving the running states ends the attempt for now; a continue takes it back.
void AttemptRecorder::SeeEnd(const PlayerController& play, const MainScreen& screen, uint32_t frame) {
    const bool inPlay = InPlay(screen.gameState);
    if (inPlay) outcome_.ended = false;
    // The outcome is taken on the one frame where play stops. After a continue, a second end
    // overwrites the first with its own frame, score and hash.
    if (wasInPlay_ && !inPlay) {
        outcome_.ended = true;
        outcome_.endFrame = frame;
        outcome_.score = CurrentScore();
        outcome_.success = play.succeeded == 1;
        outcome_.stateHash = PlayStateHash(play, screen);
    }
    wasInPlay_ = inPlay;
}

void AttemptRecorder::FinishIfOver() {
    if (Over()) Finish();
}

// A recording that has not ended is dropped here. StopPlayback must come before the mode is set to
// Off, as it looks for Playback to know whether to release the clock.
void AttemptRecorder::SceneEnds() {
    if (mode_ == Mode::Recording && outcome_.ended) Finish();
    StopPlayback();
    mode_ = Mode::Off;
}

// The frames after the end only waited for the result: they are cut off.
void AttemptRecorder::Finish() {
    // Leaving Recording first means the same attempt cannot be finished twice.
    mode_ = Mode::Off;
    Replay& r = current_;
    r.score = outcome_.score;
    r.success = outcome_.success;
    r.endFrame = outcome_.endFrame;
    r.stateHash = outcome_.stateHash;
    // Frames count from 0, so end frame 9 means 10 frames to keep. Runs of 6, 8 and 5 become 6 and
    // 4, and the third goes.
    uint32_t left = r.endFrame + 1;
    size_t keep = 0;
    for (; keep < r.steps.size() && left > 0; ++keep) {
        if (r.steps[keep].frames > left) r.steps[keep].frames = left;
        left -= r.steps[keep].frames;
    }
    r.steps.resize(keep);
    while (!r.events.empty() && r.events.back().frame > r.endFrame) r.events.pop_back();
    // The swap hands the log over without copying. current_ receives the older replay's storage,
    // which may be smaller, hence the reserves after it.
    std::swap(current_, last_);
    current_.steps.reserve(kReservedRuns);
    current_.events.reserve(kReservedEvents);
    hasLast_ = true;
    KeepReplay(last_);
    if (recorderStatics.value.finished) recorderStatics.value.finished(last_);
}

}  // namespace ts
