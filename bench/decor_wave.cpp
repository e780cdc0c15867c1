// The selection scenes' water: one WaveGen frame on a 64 x 64 vertex sheet (the sine and noise
// rise, normals, texture scroll), next to the bare normals pass it cannot do without, and the
// heap allocations a steady frame makes.
// Goal: 100 us or less per frame, no allocation after the first.
#include "alloc_counter.h"
#include "content/decorations.h"
#include "content/statics.h"
#include "gameplay/wave_gen.h"
#include "platform/headless/headless_game.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace ts {
namespace {

HeadlessOptions Options() {
    HeadlessOptions o;
    o.dataDirectory = (std::filesystem::temp_directory_path() / "tapsphere-bench-wave").string();
    return o;
}

void BM_WaveGenFrame64x64(benchmark::State& state) {
    ResetGameStatics();
    HeadlessGame game(Options());
    Object& water = AddSelectionWater(game.engine().world);
    game.Frame();
    WaveGen& wave = *water.Get<WaveGen>();
    float t = 1;
    wave.Update();   // the first frame reads the base and sizes the buffers
    const long long before = bench::Allocations();
    for (auto _ : state) {
        t += 1.f / 60;
        wave.Wave(t);
        wave.ScrollTexture(1.f / 60, {0, 0, 0});
        benchmark::DoNotOptimize(wave.mesh->vertices.data());
    }
    state.counters["allocations/frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
    state.counters["vertices"] = static_cast<double>(wave.mesh->vertices.size());
}
BENCHMARK(BM_WaveGenFrame64x64)->Unit(benchmark::kMicrosecond);

// The reference: recomputing the normals alone, which every waved frame must do.
void BM_NormalsAlone64x64(benchmark::State& state) {
    ResetGameStatics();
    HeadlessGame game(Options());
    Object& water = AddSelectionWater(game.engine().world);
    Mesh& mesh = *water.Get<MeshRenderer>()->mesh;
    for (auto _ : state) {
        mesh.RecalculateNormals();
        benchmark::DoNotOptimize(mesh.normals.data());
    }
}
BENCHMARK(BM_NormalsAlone64x64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
