#pragma once
// A headless main scene for the play benchmarks: the play world at a chosen level, built and
// running, with the stick either shielded for good (it passes walls and keeps collecting) or
// touching nothing.
#include "content/play_content.h"
#include "content/statics.h"
#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "platform/headless/headless_game.h"
#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace ts::bench {

// TS_BENCH_DIR chooses the data directory (a real disk or a tmpfs); files and backgroundSaves
// let a benchmark put the saves on a slow disk or back on the frame's thread.
inline std::unique_ptr<HeadlessGame> MakePlayGame(int world, int level, FileSystem* files = nullptr, bool backgroundSaves = true) {
    ResetGameStatics();
    HeadlessOptions o;
    o.files = files;
    o.backgroundSaves = backgroundSaves;
    const char* dir = std::getenv("TS_BENCH_DIR");
    o.dataDirectory = ((dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) / "tapsphere-bench-play").string();
    std::filesystem::remove_all(o.dataDirectory);
    std::filesystem::create_directories(o.dataDirectory);
    auto game = std::make_unique<HeadlessGame>(o);
    Engine& e = game->engine();
    RegisterPlayScene(e);
    e.scenes.Load("MainScene");
    game->Frame();
    game->prefs().SetInt(keys::kWorld.name, world);
    game->prefs().SetInt(keys::kHighScore.name, 1 << 30);   // no record to save mid-run
    if (world > 0) GlobalHelper::SaveWorldRecord(world, level, level, 0, true);
    game->Frames(2);
    return game;
}

inline void StartRunning(HeadlessGame& game) {
    MainController& mc = *MainController::Instance;
    PlayerController& play = *PlayerController::Instance;
    mc.gameState = MainController::kOver;
    mc.startAllowed = 1;
    play.StartAttempt();
    while (play.playPhase < 0) game.Frame();
    game.PressKey(Key::Space);
    game.Frame();
}

}  // namespace ts::bench
