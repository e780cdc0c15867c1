// Replays.
//
// Verify: attempts run again headless from their replay files (tapsphere-tool replay verify),
// next to the reference in the same run, the headless autoplay of the same attempts (a fresh
// game, the scene, the bot playing the attempt). Goals: verifying at least 0.9x the attempts per
// second of autoplay, and a minute of play verified in at most 20 ms.
//
// Recording: one frame of running play at world 1 level 100 with a tap every 20 frames, with the
// attempt recorder on and off in the same run (goal: at most 1.05x, 0 allocations per frame).
//
// Size: bytes per minute of play of the recorded attempts, as recorded (a fixed clock), and the
// same attempts with every frame's step a little different, as a window's measured clock gives
// them (goal: at most 2 KiB per minute).
#include "alloc_counter.h"
#include "play_common.h"

#include "app/autoplay_bot.h"
#include "app/replay_runner.h"
#include "content/game_content.h"
#include "gameplay/attempt_recorder.h"
#include "gameplay/replay_format.h"
#include "services/scene_names.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace ts {
namespace {

constexpr int kAttempts = 6;   // world 1 level 2, seeds 1..6

// One bot attempt in a fresh headless game, as `tapsphere --headless --autoplay` plays it; the
// replay the game kept of it comes back in `kept` when asked for.
void PlayBotAttempt(uint64_t seed, Replay* kept) {
    ResetGameStatics();
    if (kept) AttemptRecorder::recorderStatics.value.finished = [kept](const Replay& r) { *kept = r; };
    else AttemptRecorder::recorderStatics.value.recording = false;
    const std::string dir = AutoplayScratchDirectory(seed);
    {
        HeadlessOptions o;
        o.dataDirectory = dir;
        o.seed = seed;
        o.backgroundSaves = false;
        HeadlessGame game(o);
        RegisterGameContent(game.engine());
        AutoplayBot& bot = AddAutoplayBot(game.engine());
        bot.world = 1;
        bot.level = 2;
        bot.giveUpSeconds = 60;
        bot.ChooseWorld();
        const Ref<AutoplayBot> ref(&bot);
        game.engine().scenes.Load(scene_names::kMain);
        for (int i = 0; i < 60 * 120 && ref && !ref->Finished(); ++i) game.Frame();
        game.engine().Quit();
    }
    std::filesystem::remove_all(dir);
    ResetGameStatics();
}

const std::vector<Replay>& Recorded() {
    static const std::vector<Replay> replays = [] {
        std::vector<Replay> out(kAttempts);
        for (int i = 0; i < kAttempts; ++i) PlayBotAttempt(static_cast<uint64_t>(i + 1), &out[static_cast<size_t>(i)]);
        return out;
    }();
    return replays;
}

double PlayedSeconds(const std::vector<Replay>& replays) {
    double s = 0;
    for (const Replay& r : replays) s += r.Seconds();
    return s;
}

void BM_VerifyAgainstAutoplay(benchmark::State& state) {
    const bool verify = state.range(0) != 0;
    const std::vector<Replay>& replays = Recorded();
    long long attempts = 0, agreed = 0;
    double minutes = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < replays.size(); ++i) {
            if (verify) agreed += RunReplayHeadless(replays[i]).Agrees(replays[i]) ? 1 : 0;
            else PlayBotAttempt(i + 1, nullptr);
            ++attempts;
            minutes += replays[i].Seconds() / 60.0;
        }
    }
    state.counters["attempts/s"] = benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kIsRate);
    // Wall seconds per minute of play.
    state.counters["s/play-min"] = benchmark::Counter(minutes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (verify) state.counters["agreed"] = static_cast<double>(agreed) / static_cast<double>(attempts);
    state.SetLabel(verify ? "replay verify" : "headless autoplay of the same attempts (reference)");
}
BENCHMARK(BM_VerifyAgainstAutoplay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayFrameRecording(benchmark::State& state) {
    const bool recording = state.range(0) != 0;
    auto game = bench::MakePlayGame(1, 100);
    AttemptRecorder::recorderStatics.value.recording = recording;
    bench::StartRunning(*game);
    PlayerController::Instance->stickBlock->cellState = CellState::NoContacts;   // the steady frame
    game->Seconds(20);
    long long frames = 0;
    const long long before = bench::Allocations();
    for (auto _ : state) {
        if (frames % 20 == 0) game->PressKey(Key::Space);
        game->Frame();
        ++frames;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames));
    state.SetLabel(recording ? "recorder on" : "recorder off (reference)");
    AttemptRecorder::recorderStatics.value.recording = true;
}
BENCHMARK(BM_PlayFrameRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same attempts with each frame's step drawn from 0.95..1.05 of a sixtieth, as a window's
// clock measures them: every frame is a run of its own.
Replay Measured(const Replay& r, std::mt19937& random) {
    std::uniform_real_distribution<float> wobble(0.95f, 1.05f);
    Replay m = r;
    m.steps.clear();
    for (uint32_t i = 0; i < r.FrameCount(); ++i) m.steps.push_back({wobble(random) / 60.f, 1});
    return m;
}

void BM_ReplaySize(benchmark::State& state) {
    const bool measured = state.range(0) != 0;
    const std::vector<Replay>& replays = Recorded();
    std::mt19937 random(5);
    double bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const Replay& r : replays) bytes += static_cast<double>(EncodeReplay(measured ? Measured(r, random) : r).size());
    }
    state.counters["bytes/min"] = bytes / (PlayedSeconds(replays) / 60.0);
    state.counters["taps/min"] = [&] {
        double taps = 0;
        for (const Replay& r : replays) taps += r.Taps();
        return taps / (PlayedSeconds(replays) / 60.0);
    }();
    state.SetLabel(measured ? "a measured clock: every step differs" : "as recorded: the fixed headless clock");
}
BENCHMARK(BM_ReplaySize)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
