// Opening the result panel after a finished play: its texts, its tweens (the fade-ins, the
// slide, the bar, the jumping button, the background) and the coin notice for 15 s of play.
// Goal: 1 ms or less of wall time. Two of its steps save the store (the coins, the play count):
// they hand the bytes to the writer thread, so the wall time no longer follows the disk. Run
// on a real disk (TS_BENCH_DIR on one; the label says when the folder is on a tmpfs) and on a
// disk whose every fsync takes 50 ms, each beside the same panel with the saves written on the
// frame's thread, as the game did before it had a writer thread.
#include "content/game_content.h"
#include "content/statics.h"
#include "gameplay/main_controller.h"
#include "gameplay/score_manager.h"
#include "platform/files/slow_sync_file_system.h"
#include "platform/headless/headless_game.h"
#include "scenes/load_scene_manager.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <sys/vfs.h>

namespace ts {
namespace {

bool OnTmpfs(const std::string& dir) {
    struct statfs fs {};
    return ::statfs(dir.c_str(), &fs) == 0 && fs.f_type == 0x01021994;   // TMPFS_MAGIC
}

std::unique_ptr<HeadlessGame> MainSceneGame(FileSystem& files, bool backgroundSaves) {
    ResetGameStatics();
    HeadlessOptions o;
    o.files = &files;
    o.backgroundSaves = backgroundSaves;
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

// range(0): 1 saves on the writer thread, 0 on the frame (before); range(1): ms per fsync added.
void BM_OpenResultPanel(benchmark::State& state) {
    const bool writer = state.range(0) != 0;
    const auto syncTime = std::chrono::milliseconds(state.range(1));
    auto disk = MakeDiskFileSystem();
    SlowSyncFileSystem files(*disk, syncTime);
    auto game = MainSceneGame(files, writer);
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
    state.SetLabel(fmt::format("{}, {}{}", writer ? "writer thread" : "saves on the frame (before)",
                               syncTime.count() ? fmt::format("fsync +{} ms", syncTime.count()) : std::string("disk"),
                               OnTmpfs(game->options().dataDirectory) ? " (tmpfs!)" : ""));
    game->WaitForSaves();
}
BENCHMARK(BM_OpenResultPanel)->Args({0, 0})->Args({1, 0})->Args({0, 50})->Args({1, 50})
    ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
