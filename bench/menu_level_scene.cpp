// Entering "LevelScene" and opening a world whose 100 levels are all open: the scene built, the
// worlds page filled, then the switch to the levels panel and every page it keeps around the
// current one made and filled (one page object a frame, as the panel builds them).
// Goal: 2 ms or less for the whole entry. Reference: the same frames over an empty scene.
#include "content/game_content.h"
#include "content/statics.h"
#include "platform/headless/headless_game.h"
#include "platform/store/key_value_store.h"
#include "scenes/level_scene_controller.h"
#include "scenes/load_scene_manager.h"
#include "menus/vexa_panel_maker.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace ts {
namespace {

constexpr int kFrames = 10;   // enough for both panels' pages to be made and filled

std::unique_ptr<HeadlessGame> MakeGame() {
    ResetGameStatics();
    HeadlessOptions o;
    o.dataDirectory = (std::filesystem::temp_directory_path() / "tapsphere-bench-levels").string();
    std::filesystem::remove_all(o.dataDirectory);
    return std::make_unique<HeadlessGame>(o);
}

void BM_EnterLevelSceneAndOpenAWorldOf100Levels(benchmark::State& state) {
    auto made = MakeGame();
    HeadlessGame& game = *made;
    Engine& engine = game.engine();
    RegisterGameContent(engine);
    StartGame(engine);
    for (int i = 0; i < 600; ++i) {
        game.Frame();
        if (engine.scenes.ActiveName() == "MainScene" && LoadSceneManager::Instance && LoadSceneManager::Instance->completedLoads > 0)
            break;
    }
    engine.prefs().SetInt(keys::kWorldMax.name, 1);
    engine.prefs().SetInt(keys::kWorld.name, 1);
    GlobalHelper::SaveWorldRecord(1, 50, 100, 0);
    size_t levelPages = 0;
    for (auto _ : state) {
        engine.scenes.Load("LevelScene");
        game.Frames(kFrames / 2);
        LevelSceneController::Instance->SwitchPanel(LevelSceneController::kLevelsPanel);
        game.Frames(kFrames / 2);
        levelPages = LevelSceneController::Instance->Panel(1)->pages.size();
    }
    state.counters["level_pages"] = static_cast<double>(levelPages);
}
BENCHMARK(BM_EnterLevelSceneAndOpenAWorldOf100Levels)->Unit(benchmark::kMicrosecond);

void BM_ReferenceEmptySceneFrames(benchmark::State& state) {
    auto made = MakeGame();
    HeadlessGame& game = *made;
    Engine& engine = game.engine();
    engine.scenes.Register("Empty", [](World& w) { w.Create("Nothing"); });
    for (auto _ : state) {
        engine.scenes.Load("Empty");
        game.Frames(kFrames);
    }
}
BENCHMARK(BM_ReferenceEmptySceneFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
