#pragma once
// ReplayWatcher: plays a replay in the main scene, on a kept object made before the scene (so
// it acts before the play's frame step, as the bot and the restart button do). It chooses the
// replay's world, level and stick as the selection scenes would, lays the level over an earlier
// one first when the recorded attempt was, starts the attempt, and leaves the frames to the
// play's recorder, which steps the game clock by the replay's steps. The headless check and the
// window (`tapsphere --replay FILE`) both watch through it (PlayerController::Watch); in a
// window a press skips the rest.
#include "gameplay/replay_format.h"
#include "platform/engine/engine.h"

#include <string>

namespace ts {

class ReplayWatcher : public Component {
public:
    Replay replay;

    bool Done() const { return phase_ == Phase::Done || phase_ == Phase::Failed; }
    bool Failed() const { return phase_ == Phase::Failed; }
    const std::string& Why() const { return why_; }

    void Update() override;

private:
    enum class Phase { WaitScene, WarmUp, Watching, Done, Failed };
    void Fail(std::string why);
    void ChooseLevel() const;
    void StartTheAttempt();

    Phase phase_ = Phase::WaitScene;
    int waited_ = 0;
    std::string why_;
};

// The kept object with its watcher; the world, level and stick are chosen before the scene loads.
ReplayWatcher& AddReplayWatcher(Engine& engine, const Replay& replay);

}  // namespace ts
