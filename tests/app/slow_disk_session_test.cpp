// A player scoring past the best on a disk whose every fsync takes 50 ms, as a slow phone's
// does, and winning the level: the frames from the first tap to the result make no file call
// at all (the saves go to the writer thread), and once the session ends everything the game
// holds is on disk: the store, the level file with its checksum, the boards.
#include "app/script_runner.h"
#include "content/game_content.h"
#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "support/main_scene_fixture.h"
#include "platform/files/slow_sync_file_system.h"
#include "platform/gameservices/local_leaderboards.h"
#include "platform/store/key_value_store.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "checksums/hashing.h"
#include "services/level_data.h"
#include "services/persisted_keys.h"

#include <thread>

namespace ts::test {
namespace {

using namespace std::chrono_literals;

class SlowDiskSessionTest : public MainSceneTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        HeadlessOptions o;
        o.files = &slow_;
        StartGame(o);
    }

    std::unique_ptr<FileSystem> disk_ = MakeDiskFileSystem();
    SlowSyncFileSystem slow_{*disk_, 50ms};
};

TEST_F(SlowDiskSessionTest, ANewBestEveryFewFramesNeverPutsAFileCallOnTheFrameAndAllOfItLands) {
    std::string error;
    auto script = ScriptRunner::Parse("1.5 click ^play\n3.0 tap\n", error);
    ASSERT_TRUE(script) << error;
    GlobalHelper::backends = {};
    game().prefs().SetInt(keys::kWorld.name, 1);   // a world with levels: its record is saved too
    game().prefs().SetInt(keys::kWorldMax.name, 1);
    RegisterGameContent(engine());
    ts::StartGame(engine());

    int bests = 0;
    ScoreManager::onBestChanged = [&](int) { ++bests; };
    const auto frameThread = std::this_thread::get_id();
    int callsAtFirstTap = -1, playFrames = 0;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        game().Frame();
        script->AfterFrame(engine());
        MainController* main = MainController::Instance.get();
        PlayerController* play = PlayerController::Instance.get();
        if (!main || !play || !play->stickBlock) continue;
        if (callsAtFirstTap < 0 && main->gameState == MainController::kRunning) callsAtFirstTap = slow_.CallsFrom(frameThread);
        if (callsAtFirstTap < 0) continue;
        if (main->gameState == MainController::kRunning) {
            ++playFrames;
            play->stickBlock->SetCellState(BlockManager::kRaising);   // shielded: it collects every dot it meets
            if (playFrames % 8 == 0) ScoreManager::Instance->AddScore(1);   // and a few more, as a good player would
            if (MainController::playClock >= 12) play->FailAttempt();
        }
        if (main->currentPanel == 1) break;   // the result is up: two more saves went with it
    }
    ASSERT_GE(callsAtFirstTap, 0) << "the play never started";
    ASSERT_EQ(MainController::Instance->currentPanel, 1) << "the result never opened";
    EXPECT_GE(playFrames, 100);
    EXPECT_GE(bests, 20);   // every point of level 1's 21 was a new best, then the level was won
    // With each save on the frame, the frames of play would have waited 100 ms per new best.
    EXPECT_EQ(slow_.CallsFrom(frameThread), callsAtFirstTap) << "a file call on the frame's thread";
    // The writer may not have reached its first file yet when the frames run fast: let it write.
    game().saves()->WaitIdle();
    EXPECT_GT(slow_.CallsFrom(game().saves()->ThreadId()), 0);

    engine().Quit();   // waits for the saves
    KeyValueStore onDisk(*disk_, game().prefs().Path());
    ASSERT_TRUE(onDisk.Load());
    EXPECT_EQ(onDisk.Entries(), game().prefs().Entries());
    EXPECT_EQ(onDisk.GetInt(keys::kHighScore.name), ScoreManager::Instance->score);

    KeyValueStore store(*disk_, game().prefs().Path());
    ASSERT_TRUE(store.Load());
    LevelDataStore levels(*disk_, store, dataDir(), GlobalGameHelper::packId, GameHashing());
    EXPECT_TRUE(store.HasKey(keys::kLevelDataHash.name));
    EXPECT_TRUE(levels.VerifyLevelData(false));
    for (int world = 0; world <= 1; ++world) EXPECT_EQ(levels.LoadWorldRecord(world), GlobalHelper::LoadWorldRecord(world));
    LocalLeaderboards boards(*disk_, dataDir());
    EXPECT_EQ(boards.Best(GlobalMarketHelper::LeaderboardId(0)), ScoreManager::Instance->score);
}

}  // namespace
}  // namespace ts::test
