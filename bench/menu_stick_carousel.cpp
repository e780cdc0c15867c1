// The stick carousel: one page turn with the stick model load, as a finger's swipe ends — the
// carousel settles on the next stick, the preview loads its model, and the frames run until the
// slot that came into reach is built with its model. Next to it, the same frames with nothing
// turned (the scene's own frame: water, models in their slots), the reference it is judged by.
// Goal: the turn costs 1 ms or less above the reference.
#include "content/game_content.h"
#include "content/statics.h"
#include "platform/headless/headless_game.h"
#include "scenes/stick_scene_controller.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace ts {
namespace {

constexpr int kFramesPerTurn = 3;   // the page object, its callback, the routine's end

std::unique_ptr<HeadlessGame> OpenStickScene() {
    ResetGameStatics();
    HeadlessOptions o;
    o.dataDirectory = (std::filesystem::temp_directory_path() / "tapsphere-bench-sticks").string();
    auto game = std::make_unique<HeadlessGame>(o);
    RegisterGameContent(game->engine());
    game->engine().scenes.Load("StickScene");
    game->Frames(40);
    return game;
}

void BM_CarouselPageTurn(benchmark::State& state) {
    auto game = OpenStickScene();
    StickSceneController& sticks = *StickSceneController::Instance;
    VexaPanelMakerX& list = *sticks.carousel;
    float step = -list.pageWidth;
    for (auto _ : state) {
        if (list.focusPage == list.pageCount - 1) step = list.pageWidth;   // back along the list at its ends
        if (list.focusPage == 0) step = -list.pageWidth;
        list.ScrollBy(step);
        list.Snap();
        game->Frames(kFramesPerTurn);
    }
    state.counters["sticks"] = static_cast<double>(list.pageCount);
}
BENCHMARK(BM_CarouselPageTurn)->Unit(benchmark::kMicrosecond);

void BM_CarouselFramesWithoutATurn(benchmark::State& state) {
    auto game = OpenStickScene();
    for (auto _ : state) game->Frames(kFramesPerTurn);
}
BENCHMARK(BM_CarouselFramesWithoutATurn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
