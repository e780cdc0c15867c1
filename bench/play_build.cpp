// BuildLevelRoutine's synchronous work when the level changes between 1 (129 cells) and 100 (228
// cells) in one scene (goal: at most 300 us each way). The routine runs in two steps: the clear
// (old walls start sinking) when it starts, and the lay-out half a second later (cells created or
// destroyed, placed, walls raised). Each is timed where it runs; the lay-out step is timed as the
// whole frame it runs in, so it includes that frame's ordinary work (see BM_QuietFrame).
#include "alloc_counter.h"
#include "play_common.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace ts {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// One rebuild to `level`; returns the time of the clear and of the lay-out frame.
std::pair<double, double> Rebuild(HeadlessGame& game, int level) {
    PlayerController& play = *PlayerController::Instance;
    PlayerController::currentLevel = level;
    const auto t0 = Clock::now();
    play.StartRoutine(play.BuildLevelRoutine());
    const auto t1 = Clock::now();
    const size_t before = play.cells.size();
    double layout = 0;
    while (play.cells.size() == before) {
        const auto a = Clock::now();
        game.Frame();
        layout = Seconds(a, Clock::now());
    }
    while (play.playPhase < 0) game.Frame();
    play.playPhase = PlayPhase::Building;
    return {Seconds(t0, t1), layout};
}

void BM_BuildLevel(benchmark::State& state) {
    const int from = static_cast<int>(state.range(0)), to = static_cast<int>(state.range(1));
    const bool layoutStep = state.range(2) != 0;
    auto game = bench::MakePlayGame(1, from);
    bench::StartRunning(*game);
    MainController::Instance->gameState = MainController::kOver;   // the level's cycle stands still
    for (int i = 0; i < 3; ++i) {   // pools and free lists grown
        Rebuild(*game, to);
        Rebuild(*game, from);
    }
    for (auto _ : state) {
        const auto [clear, layout] = Rebuild(*game, to);
        state.SetIterationTime(layoutStep ? layout : clear);
        state.PauseTiming();
        Rebuild(*game, from);
        state.ResumeTiming();
    }
    state.SetLabel(layoutStep ? "lay-out frame" : "clear");
}
BENCHMARK(BM_BuildLevel)
    ->Args({1, 100, 0})->Args({1, 100, 1})->Args({100, 1, 0})->Args({100, 1, 1})
    ->ArgNames({"from", "to", "layout"})
    ->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// An ordinary frame of the same scene at level 1 with its cells standing still: the share of the
// lay-out frame that is not the build.
void BM_QuietFrame(benchmark::State& state) {
    auto game = bench::MakePlayGame(1, static_cast<int>(state.range(0)));
    bench::StartRunning(*game);
    MainController::Instance->gameState = MainController::kOver;
    game->Seconds(1);
    for (auto _ : state) game->Frame();
}
BENCHMARK(BM_QuietFrame)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
