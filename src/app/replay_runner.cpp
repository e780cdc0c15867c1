#include "app/replay_runner.h"

#include "content/game_content.h"
#include "content/statics.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "platform/files/memory_files.h"
#include "platform/headless/headless_game.h"
#include "platform/store/key_value_store.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"
#include "services/scene_names.h"

#include <fmt/format.h>

#include <algorithm>

namespace ts {
namespace {

constexpr float kSetUpStep = 1.f / 60.f;
constexpr int kSceneFrames = 600;        // the main scene is up long before this
constexpr int kBuildFrames = 600;        // likewise the warm-up level

// Starts the attempt in its Update, as the restart button or the bot would: it sits on a kept
// object made before the scene, so it runs before the play's frame step.
class ReplayStarter : public Component {
public:
    bool pending = false;
    void Update() override {
        if (!pending) return;
        MainController* mc = MainController::Instance.get();
        PlayerController* play = PlayerController::Instance.get();
        if (!mc || !play) return;
        pending = false;
        mc->gameState = GameState::Over;
        mc->startAllowed = 1;
        play->StartAttempt();
    }
};

// The check runs as a fresh start of the game, and the play only plays back: it records nothing
// of its own. The statics are fresh again afterwards.
class FreshStart {
public:
    FreshStart() {
        ResetGameStatics();
        AttemptRecorder::recorderStatics.value.recording = false;
    }
    ~FreshStart() { ResetGameStatics(); }
    FreshStart(const FreshStart&) = delete;
    FreshStart& operator=(const FreshStart&) = delete;
};

bool StepUntil(HeadlessGame& game, int frames, const auto& done) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        game.engine().Step(kSetUpStep);
    }
    return done();
}

void ChooseAsTheSelectionScenes(const Replay& r) {
    KeyValueStore& prefs = Prefs();
    prefs.Set(keys::kWorld, r.world);
    prefs.Set(keys::kWorldMax, std::max(r.world, prefs.Get(keys::kWorldMax)));
    prefs.Set(keys::kStickId, r.stickId);
}

std::string Why(const Replay& r) {
    if (r.stickId >= GlobalGameHelper::StickCount) return fmt::format("stick {} does not exist", r.stickId);
    if (r.level > PlayControl::kLastLevel) return fmt::format("level {} does not exist", r.level);
    return {};
}

}  // namespace

bool ReplayCheck::Agrees(const Replay& r) const {
    return ran && outcome.ended && outcome.endFrame == r.endFrame && outcome.score == r.score &&
           outcome.success == r.success && outcome.stateHash == r.stateHash;
}

ReplayCheck RunReplayHeadless(const Replay& replay) {
    ReplayCheck check;
    check.why = Why(replay);
    if (!check.why.empty()) return check;
    const FreshStart fresh;
    MemoryFiles files;   // the check's saves are thrown away: no disk, no fsync, no thread
    HeadlessOptions options;
    options.dataDirectory = "/replay-check";
    options.files = &files;
    options.backgroundSaves = false;
    HeadlessGame game(options);
    Engine& engine = game.engine();
    RegisterGameContent(engine);
    Object& holder = engine.world.Create("ReplayStarter");
    engine.world.KeepOnLoad(holder);
    ReplayStarter& starter = holder.Add<ReplayStarter>();
    ChooseAsTheSelectionScenes(replay);
    engine.scenes.Load(scene_names::kMain);
    const auto up = [&] {
        return MainController::Instance && PlayerController::Instance && engine.scenes.ActiveName() == scene_names::kMain &&
               MainController::Instance->gameState == GameState::Menu;
    };
    if (!StepUntil(game, kSceneFrames, up)) {
        check.why = "the main scene did not come up";
        return check;
    }
    game.Frames(6);
    const WorldRecord record = GlobalHelper::LoadWorldRecord(replay.world);
    GlobalHelper::SaveWorldRecord(replay.world, replay.level, std::max(replay.level, record.maxLevel), 0, true);
    PlayerController& play = *PlayerController::Instance;
    if (replay.rebuild) {   // the recorded level was laid over another one: so is this one
        starter.pending = true;
        if (!StepUntil(game, kBuildFrames, [&] { return !starter.pending && play.playPhase == PlayPhase::Built; })) {
            check.why = "the level before the attempt was not built";
            return check;
        }
    }
    play.recorder.Play(replay);
    starter.pending = true;
    for (const StepRun& run : replay.steps)
        for (uint32_t k = 0; k < run.frames; ++k) engine.Step(run.seconds);
    if (!PlayerController::Instance || !play.recorder.PlayingBack() || play.recorder.FramesSeen() != replay.FrameCount()) {
        check.why = "the attempt did not run every frame";
        return check;
    }
    check.ran = true;
    check.outcome = play.recorder.Result();
    engine.Quit();
    return check;
}

std::string VerifyLine(const Replay& r, const ReplayCheck& check) {
    if (!check.ran) return fmt::format("cannot run: {}", check.why);
    const AttemptRecorder::Outcome& o = check.outcome;
    if (check.Agrees(r))
        return fmt::format("ok score={} end_frame={} state={}", o.score, o.endFrame, StateHashText(o.stateHash));
    if (!o.ended) return fmt::format("differs: the attempt is still on at frame {}, the file ends it there", r.endFrame);
    return fmt::format("differs: replayed score={} end_frame={} state={} result={}, the file says score={} end_frame={} "
                       "state={} result={}",
                       o.score, o.endFrame, StateHashText(o.stateHash), o.success ? "success" : "crash", r.score,
                       r.endFrame, StateHashText(r.stateHash), r.success ? "success" : "crash");
}

}  // namespace ts
