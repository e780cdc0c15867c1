// A frame step of the engine with 500 and 5,000 live objects (each with an updating component
// and an active tween): the cost should grow with the count, no faster (goal: 5,000 at most
// 10.5 times 500; run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// on a loaded machine). And one contact pass of a moving box against 600 colliders.
#include "alloc_counter.h"
#include "content/statics.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_game.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace ts {
namespace {

// A typical small behaviour: drifts its object along a velocity.
struct Drifter : Component {
    Vec3 velocity{0.1f, 0.05f, 0};
    void Update() override { transform().SetLocalPosition(transform().LocalPosition() + velocity * GameTime().Delta()); }
};

std::unique_ptr<HeadlessGame> MakeGame() {
    ResetGameStatics();
    HeadlessOptions o;
    o.dataDirectory = (std::filesystem::temp_directory_path() / "tapsphere-bench").string();
    return std::make_unique<HeadlessGame>(o);
}

void BM_FrameStepObjects(benchmark::State& state) {
    auto game = MakeGame();
    Engine& e = game->engine();
    for (int i = 0; i < state.range(0); ++i) {
        Object& o = e.world.Create("o");
        o.transform.SetLocalPosition({static_cast<float>(i), 0, 0});
        o.Add<Drifter>();
        e.tweens.Scale(o, {2, 2, 2}, 1.f).SetLoops(-1, LoopType::Yoyo);
    }
    game->Frames(10);   // starts done, buffers grown
    const long long before = bench::Allocations();
    for (auto _ : state) game->Frame();
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameStepObjects)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// state.range(0): 0 = the 600 colliders stand still, 1 = their parent turns every pass (as the
// ball's cells do), which also makes every world matrix be recomputed.
void BM_ContactPassBoxAgainst600(benchmark::State& state) {
    const bool turning = state.range(0) != 0;
    auto game = MakeGame();
    Engine& e = game->engine();
    Object& ring = e.world.Create("ring");
    for (int i = 0; i < 600; ++i) {
        Object& o = e.world.Create("cell", &ring);
        const float a = static_cast<float>(i) * 0.0105f;
        o.transform.SetLocalPosition({std::cos(a) * 10, std::sin(a) * 10, static_cast<float>(i % 7)});
        Collider::AddBox(o, {0.8f, 0.8f, 0.8f});
    }
    Object& mover = e.world.Create("mover");
    Collider::AddBox(mover, {0.5f, 0.5f, 0.5f}).detectsContacts = true;
    float t = 0;
    const long long before = bench::Allocations();
    for (auto _ : state) {
        t += 0.02f;
        mover.transform.SetLocalPosition({std::cos(t) * 10, std::sin(t) * 10, 3});
        if (turning) ring.transform.SetLocalEulerAngles({0, 0, t});
        e.physics.Step(e.world);
    }
    state.counters["allocs/pass"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ContactPassBoxAgainst600)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
