#include "app/replay_watcher.h"

#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"
#include "services/scene_names.h"

#include <algorithm>

namespace ts {
namespace {

constexpr int kSettleFrames = 6;      // the scene's first frames, as a player's first look takes
constexpr int kMaxWaitFrames = 600;   // the scene and a level are up long before this

bool SceneUp() {
    return MainController::Instance && PlayerController::Instance && E().scenes.ActiveName() == scene_names::kMain;
}

}  // namespace

ReplayWatcher& AddReplayWatcher(Engine& engine, const Replay& replay) {
    Object& holder = engine.world.Create("ReplayWatcher");
    engine.world.KeepOnLoad(holder);
    ReplayWatcher& watcher = holder.Add<ReplayWatcher>();
    watcher.replay = replay;
    KeyValueStore& prefs = engine.prefs();
    prefs.Set(keys::kWorld, replay.world);
    prefs.Set(keys::kWorldMax, std::max(replay.world, prefs.Get(keys::kWorldMax)));
    prefs.Set(keys::kStickId, replay.stickId);
    return watcher;
}

void ReplayWatcher::Fail(std::string why) {
    why_ = std::move(why);
    phase_ = Phase::Failed;
    if (PlayerController* play = PlayerController::Instance.get()) play->recorder.StopPlayback();
}

void ReplayWatcher::ChooseLevel() const {
    const WorldRecord record = GlobalHelper::LoadWorldRecord(replay.world);
    GlobalHelper::SaveWorldRecord(replay.world, replay.level, std::max(replay.level, record.maxLevel), 0, true);
}

// As the restart button starts an attempt: whatever was on is over.
void ReplayWatcher::StartTheAttempt() {
    MainController& mc = *MainController::Instance;
    mc.gameState = GameState::Over;
    mc.startAllowed = 1;
    PlayerController::Instance->StartAttempt();
}

void ReplayWatcher::Update() {
    if (Done()) return;
    if (!SceneUp()) {
        if (phase_ != Phase::WaitScene) Fail("the main scene went away");
        else if (++waited_ > kMaxWaitFrames) Fail("the main scene did not come up");
        return;
    }
    PlayerController& play = *PlayerController::Instance;
    switch (phase_) {
        case Phase::WaitScene:
            if (MainController::Instance->gameState != GameState::Menu || ++waited_ < kSettleFrames) return;
            waited_ = 0;
            ChooseLevel();
            if (replay.rebuild) {   // the recorded level was laid over another one: so is this one
                StartTheAttempt();
                phase_ = Phase::WarmUp;
                return;
            }
            play.Watch(replay);
            phase_ = Phase::Watching;
            return;
        case Phase::WarmUp:
            if (play.playPhase != PlayPhase::Built) {
                if (++waited_ > kMaxWaitFrames) Fail("the level before the attempt was not built");
                return;
            }
            MainController::Instance->gameState = GameState::Over;   // the warm-up attempt is over
            play.Watch(replay);
            waited_ = 0;
            phase_ = Phase::Watching;
            return;
        case Phase::Watching:   // a press skips it (the play's frame step sees it)
            // Skipped: the play no longer plays it back once it has begun to.
            if (play.recorder.PlaybackDone() || (++waited_ > 2 && !play.recorder.PlayingBack())) phase_ = Phase::Done;
            return;
        case Phase::Done:
        case Phase::Failed: return;
    }
}

}  // namespace ts
