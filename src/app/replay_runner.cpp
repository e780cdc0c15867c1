/*
 * Loads a replay from disk, plays it through in a headless game and words the verdict. The loader
 * turns down unreadable, oversized or undecodable files. The run boots a game on in-memory files,
 * lets a ReplayWatcher drive it while the engine is stepped, and takes the outcome from the
 * player's recorder. It works through global statics, which are reset before and after it. The
 * outcome means something only once the check is marked as run; until then the reason tells what
 * stopped it.
 */
#include "app/replay_runner.h"

#include "app/replay_watcher.h"
#include "content/game_content.h"
#include "content/statics.h"
#include "gameplay/player_controller.h"
#include "platform/files/memory_files.h"
#include "platform/headless/headless_game.h"
#include "services/global_game_helper.h"
#include "services/scene_names.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>


namespace ts {
namespace {

constexpr float kSetUpStep = 1.f / 60.f;   // the frames before the attempt
constexpr long kMaxWaitFrames = 600;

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

// An empty result lets the run go ahead; anything else is the reason it cannot.
std::string Why(const Replay& r) {
    if (r.stickId >= GlobalGameHelper::StickCount) return fmt::format("stick {} does not exist", r.stickId);
    if (r.level > PlayControl::kLastLevel) return fmt::format("level {} does not exist", r.level);
    return {};
}

}  // namespace

std::optional<Replay> LoadReplayFile(const std::string& path, std::string& why) {
    constexpr uintmax_t kMaxReplayFile = 16u << 20;   // hours of play take a few hundred kilobytes
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = fmt::format("{}: cannot be read", path);
        return std::nullopt;
    }
    // Checked before the read, so an oversized file is not pulled into memory; exactly 16 MiB
    // still passes.
    if (size > kMaxReplayFile) {
        why = fmt::format("{}: {} bytes is too large for a replay", path, size);
        return std::nullopt;
    }
    const auto bytes = MakeDiskFileSystem()->ReadAll(path);
    if (!bytes) {
        why = fmt::format("{}: cannot be read", path);
        return std::nullopt;
    }
    auto replay = DecodeReplay(*bytes, why);
    // The decoder's reason is already in why; the path goes in front of it.
    if (!replay) why = fmt::format("{}: {}", path, why);
    return replay;
}

bool ReplayCheck::Agrees(const Replay& r) const {
    // A check that did not run, or an attempt without an end, cannot agree whatever its numbers
    // are.
    return ran && outcome.ended && outcome.endFrame == r.endFrame && outcome.score == r.score &&
           outcome.success == r.success && outcome.stateHash == r.stateHash;
}

ReplayCheck RunReplayHeadless(const Replay& replay) {
    ReplayCheck check;
    check.why = Why(replay);
    if (!check.why.empty()) return check;
    // Declared before the files and the game, so destroyed after them: the second reset comes once
    // the game is gone.
    const FreshStart fresh;
    MemoryFiles files;   // the check's saves are thrown away: no disk, no fsync, no thread
    HeadlessOptions options;
    options.dataDirectory = "/replay-check";
    options.files = &files;
    options.backgroundSaves = false;
    HeadlessGame game(options);
    Engine& engine = game.engine();
    RegisterGameContent(engine);
    ReplayWatcher& watcher = AddReplayWatcher(engine, replay);
    const Ref<ReplayWatcher> ref(&watcher);
    engine.scenes.Load(scene_names::kMain);
    // The recorder steps the game clock by the replay's steps; the measured step is not looked at.
    const long limit = 2L * kMaxWaitFrames + static_cast<long>(replay.FrameCount()) + 60;
    // The limit stops a run that never settles: a replay of 1000 frames gets 2 * 600 + 1000 + 60 =
    // 2260 steps. Done() is true after a failure too, so a failed watcher ends the loop early.
    for (long i = 0; i < limit && ref && !ref->Done(); ++i) engine.Step(kSetUpStep);
    if (!ref || !ref->Done() || ref->Failed()) {
        check.why = ref && ref->Failed() ? ref->Why() : "the attempt did not run to its last frame";
        return check;
    }
    if (!PlayerController::Instance) {
        check.why = "the play went away";
        return check;
    }
    check.ran = true;
    check.outcome = PlayerController::Instance->recorder.Result();
    engine.Quit();
    return check;
}

std::string VerifyLine(const Replay& r, const ReplayCheck& check) {
    if (!check.ran) return fmt::format("cannot run: {}", check.why);
    const AttemptRecorder::Outcome& o = check.outcome;
    if (check.Agrees(r))
        return fmt::format("ok score={} end_frame={} state={}", o.score, o.endFrame, StateHashText(o.stateHash));
    // Without an end there is no final result to set beside the file's, so only the frame is
    // named.
    if (!o.ended) return fmt::format("differs: the attempt is still on at frame {}, the file ends it there", r.endFrame);
    return fmt::format("differs: replayed score={} end_frame={} state={} result={}, the file says score={} end_frame={} "
                       "state={} result={}",
                       o.score, o.endFrame, StateHashText(o.stateHash), o.success ? "success" : "crash", r.score,
                       r.endFrame, StateHashText(r.stateHash), r.success ? "success" : "crash");
}

}  // namespace ts
