#pragma once
// A replay: what the play needs to run one solo attempt again exactly, frame by frame, and what
// it came to. The file layout is in docs/REPLAY_FORMAT.md. The reader takes hostile bytes: it
// bounds every count by what the input could hold before it reserves anything, and refuses
// with one line of why.
//
// No engine types here: the tool, the fuzz target and the keeper read replays without a game.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

inline constexpr uint32_t kReplayVersion = 1;
inline constexpr uint32_t kMaxReplayFrames = 1u << 21;     // over 4 hours at 144 frames a second
inline constexpr float kMaxReplayStep = 0.1f;              // the game clock never steps further (Time::maxDelta)
inline constexpr size_t kMaxReplayText = 256;              // build id, level description

enum class ReplayMark : uint8_t {
    Tap = 0,        // a press that reached the play
    Continue = 1,   // ContinueAttempt granted
    Shield = 2,     // the shield after a pause
    Pause = 3,      // the game clock stopped (the following frames step 0); only for the reader
    StartKept = 4,  // the quick retry's press starts the run as soon as the level is built
};
inline constexpr uint8_t kReplayMarkKinds = 5;

struct ReplayEvent {
    uint32_t frame = 0;
    ReplayMark mark = ReplayMark::Tap;
    bool operator==(const ReplayEvent&) const = default;
};

// Consecutive frames of the same game step (most of a fixed-clock run is one of these).
struct StepRun {
    float seconds = 0;
    uint32_t frames = 0;
    bool operator==(const StepRun&) const = default;
};

struct Replay {
    std::string buildId;                // ReplayBuildId() of the recording build
    int world = 0, level = 1;
    std::string levelDescription;       // the walls' seed: the level's text, or the arcade's random one
    int stickId = 0;
    bool rebuild = false;               // an earlier level was cleared first (the build's sink step ran)
    bool quickBuild = false;            // the build took the quick retry's time
    double fixedClock = 0;              // the physics clock's remainder at the attempt's first frame
    std::vector<StepRun> steps;         // the game seconds of every frame, from the attempt's start
    std::vector<ReplayEvent> events;    // in frame order
    int score = 0;
    bool success = false;
    uint32_t endFrame = 0;              // the frame in which the play saw the attempt over; the last one stepped
    uint64_t stateHash = 0;             // PlayStateHash at that frame

    uint32_t FrameCount() const;        // the frames the steps cover
    double Seconds() const;             // their game time
    int Taps() const;
};

std::string ReplayBuildId();            // this build: version and level pack
std::string EncodeReplay(const Replay& replay);
// nullopt with `why` set (one line) for anything the writer would not have written.
std::optional<Replay> DecodeReplay(std::string_view bytes, std::string& why);
std::string ReplayHeaderText(const Replay& replay);   // the fields, one "name value" per line
std::string StateHashText(uint64_t hash);             // 16 lower-case hexadecimal digits

}  // namespace ts
