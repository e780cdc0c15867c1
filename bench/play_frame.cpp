// One frame of running play at world 1 level 100: 228 cells, walls rising and sinking in waves,
// the stick's contacts against 456 cell parts (goal: median at most 40 us and no heap
// allocation in a frame where nothing is created).
//
// Shielded: the stick passes walls and collects every dot it meets, so frames include collects
// (a collect effect and a sound are made then: those frames allocate). Untouchable: the same
// level with contacts tested but none taken, the steady frame.
#include "alloc_counter.h"
#include "play_common.h"

#include <benchmark/benchmark.h>

namespace ts {
namespace {

void BM_PlayFrameLevel100(benchmark::State& state) {
    const bool collects = state.range(0) != 0;
    auto game = bench::MakePlayGame(1, 100);
    bench::StartRunning(*game);
    BlockManager& stick = *PlayerController::Instance->stickBlock;
    if (collects) {
        stick.cellState = BlockManager::kRaising;   // shielded for good
        stick.stateTimer = 1e9f;
    } else {
        stick.cellState = CellState::NoContacts;   // contacts are tested but never taken
    }
    game->Seconds(20);   // past the first waves: every pool has grown
    long long frames = 0;
    const long long before = bench::Allocations();
    for (auto _ : state) {
        game->Frame();
        ++frames;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames));
    state.counters["score"] = static_cast<double>(ScoreManager::Instance ? ScoreManager::Instance->score : 0);
    state.SetLabel(collects ? "shielded, collecting" : "untouchable");
}
BENCHMARK(BM_PlayFrameLevel100)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
