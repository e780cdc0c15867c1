#pragma once
// A replay run again: a fresh headless game, the replay's world, level and stick chosen as the
// selection scenes would, the attempt started as the restart button starts it, and every frame
// stepped by the recorded step with the recorded taps, continues and shields. What the play
// comes to is compared with what the file says it came to.
#include "gameplay/attempt_recorder.h"
#include "gameplay/replay_format.h"

#include <optional>
#include <string>

namespace ts {

struct ReplayCheck {
    bool ran = false;                    // the attempt could be set up and stepped to its end
    std::string why;                     // when it could not, or how it differs
    AttemptRecorder::Outcome outcome;    // what the play came to
    bool Agrees(const Replay& replay) const;
};

ReplayCheck RunReplayHeadless(const Replay& replay);
// A replay file read and decoded; nullopt with one line of why.
std::optional<Replay> LoadReplayFile(const std::string& path, std::string& why);
// "ok score=N end_frame=F state=HASH", or "differs: ..." with what differs; an exit code beside it.
std::string VerifyLine(const Replay& replay, const ReplayCheck& check);

}  // namespace ts
