// One frame of running play at world 1 level 100: 228 cells, walls rising and sinking in waves,
// the stick's contacts against 456 cell parts (goal: median at most 40 us and no heap
// allocation in a frame where nothing is created).
//
// Shielded: the stick passes walls and collects every dot it meets, so frames include collects
// (a collect effect and a sound are made then: those frames allocate). Untouchable: the same
// level with contacts tested but none taken, the steady frame.
//
// The look: the same untouchable frames with the cells as the game draws them (a pad under each,
// the dot resting on it, walls with caps) and, as the reference in the same run, the plain cell
// of before (a floating dot and a bare wall), so the dressing's cost shows beside it.
//
// New best every frame: a point each frame above the best, so each frame flushes the store
// (goal: 40 us, no file call on the frame's thread); beside it the same frames with the flush
// written on the frame's thread, as the game did before it had a writer thread.
#include "alloc_counter.h"
#include "plain_cell.h"
#include "play_common.h"
#include "platform/files/slow_sync_file_system.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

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

void BM_PlayFrameLevel100Look(benchmark::State& state) {
    const bool dressed = state.range(0) != 0;
    auto game = bench::MakePlayGame(1, 100);
    if (!dressed) PlayerController::Instance->cellTemplate = Prefab{bench::PlainCell};
    bench::StartRunning(*game);
    PlayerController::Instance->stickBlock->cellState = CellState::NoContacts;
    game->Seconds(20);
    long long frames = 0;
    const long long before = bench::Allocations();
    for (auto _ : state) {
        game->Frame();
        ++frames;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames));
    state.SetLabel(dressed ? "pads, resting dots, capped walls" : "plain cells (before)");
}
BENCHMARK(BM_PlayFrameLevel100Look)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlayFrameLevel100NewBestEveryFrame(benchmark::State& state) {
    const bool writer = state.range(0) != 0;
    auto disk = MakeDiskFileSystem();
    SlowSyncFileSystem counted(*disk, std::chrono::milliseconds(0));   // only counts who calls
    auto game = bench::MakePlayGame(1, 100, &counted, writer);
    bench::StartRunning(*game);
    BlockManager& stick = *PlayerController::Instance->stickBlock;
    stick.cellState = CellState::NoContacts;   // the steady frame: the points come from here
    game->Seconds(20);
    ScoreManager& score = *ScoreManager::Instance;
    score.bestScore = score.score;
    const auto frameThread = std::this_thread::get_id();
    const int callsBefore = counted.CallsFrom(frameThread);
    long long frames = 0;
    for (auto _ : state) {
        score.AddScore(1);   // a new best: the store is flushed
        game->Frame();
        ++frames;
    }
    state.counters["frame file calls/frame"] = benchmark::Counter(static_cast<double>(counted.CallsFrom(frameThread) - callsBefore) / static_cast<double>(frames));
    state.SetLabel(writer ? "saves on the writer thread" : "saves on the frame (before)");
    game->WaitForSaves();
}
BENCHMARK(BM_PlayFrameLevel100NewBestEveryFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
