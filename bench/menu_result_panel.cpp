// Opening the result panel after a finished play: its texts, its tweens (the fade-ins, the
// slide, the bar, the jumping button, the background) and the coin notice for 15 s of play.
// Goal: 1 ms or less. Two of its steps save the store to disk (the coins, the play count), so the
// wall time follows the disk; TS_BENCH_DIR=/dev/shm/x measures the rest on its own.
#include "content/game_content.h"
#include "content/statics.h"
#include "gameplay/main_controller.h"
#include "gameplay/score_manager.h"
#include "platform/headless/headless_game.h"
#include "scenes/load_scene_manager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace ts {
namespace {

std::unique_ptr<HeadlessGame> MainSceneGame() {
    ResetGameStatics();
    HeadlessOptions o;
    o.dataDirectory = std::getenv("TS_BENCH_DIR") ? std::string(std::getenv("TS_BENCH_DIR")) : (std::filesystem::temp_directory_path() / "tapsphere-bench-menu").string();
    std::filesystem::remove_all(o.dataDirectory);
    auto game = std::make_unique<HeadlessGame>(o);
    RegisterGameContent(game->engine());
    StartGame(game->engine());
    for (int i = 0; i < 600; ++i) {
        game->Frame();
        if (game->engine().scenes.ActiveName() == "MainScene" && LoadSceneManager::Instance &&
            LoadSceneManager::Instance->completedLoads > 0)
            break;
    }
    return game;
}

void BM_OpenResultPanel(benchmark::State& state) {
    auto game = MainSceneGame();
    MainController& main = *MainController::Instance;
    ScoreManager& score = *ScoreManager::Instance;
    int opened = 0;
    for (auto _ : state) {
        MainController::playClock = 15;   // one coin, shown by the notice
        score.score = 14;
        score.bestAtStart = 12;
        score.launchBestAtStart = 10;
        main.currentPanel = PanelFlow::Attempt;            // a finished play, so it is counted
        main.gameState = MainController::kOver;
        main.startAllowed = 0;
        main.OpenPanel(PanelFlow::Result);
        if (++opened % 32 == 0) {          // let the notices and tweens of earlier openings go
            state.PauseTiming();
            game->Seconds(5.1f);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_OpenResultPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
