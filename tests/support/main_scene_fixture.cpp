/*
 * Brings the game up from its opening scene to the main one on the headless backend, then lets a
 * test press its buttons or drive its controllers directly. SetUp puts the advert factory in
 * place, lets the test write saved state, and only then runs frames until the main scene has
 * loaded. The helpers reach the game through its static instances, so they need a start that
 * succeeded.
 */
#include "support/main_scene_fixture.h"

#include "content/game_content.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "platform/ads/scripted_ads.h"
#include "scenes/load_scene_manager.h"
#include "menus/ui_query.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

namespace ts::test {

void MainSceneTest::SetUp() {
    GameTest::SetUp();
    if (ScriptedAdvertising())
        GlobalHelper::backends.makeAds = [this] {
            auto made = std::make_unique<ScriptedAds>();
            // Taken before the move: the returned pointer owns the service, and ads_ only watches
            // it.
            ads_ = made.get();
            return std::unique_ptr<AdService>(std::move(made));
        };
    BeforeStart();
    StartFromIntro();
}

void MainSceneTest::StartFromIntro() {
    RegisterGameContent(engine());
    ts::StartGame(engine());
    RunUntil([&] {
        return engine().scenes.ActiveName() == "MainScene" && LoadSceneManager::Instance &&
               LoadSceneManager::Instance->completedLoads > 0;
    }, 10);
    // RunUntil gives up without a word, so a start that ran out of time is caught here.
    ASSERT_EQ(engine().scenes.ActiveName(), "MainScene");
    ASSERT_TRUE(MainController::Instance);
    ASSERT_TRUE(PlayerController::Instance);
    if (ScriptedAdvertising()) {
        ASSERT_NE(ads_, nullptr);
    }
}

void MainSceneTest::RunUntil(const std::function<bool()>& done, float maxSeconds) {
    // A limit of 10 seconds gives 600 frames. The condition is checked before each frame, so one
    // that already holds runs none.
    const int frames = static_cast<int>(maxSeconds * 60);
    for (int i = 0; i < frames && !done(); ++i) game().Frame();
}

MainController& MainSceneTest::main() { return *MainController::Instance; }
PlayerController& MainSceneTest::play() { return *PlayerController::Instance; }

void MainSceneTest::SetVideoReady(bool ready) { ads_->available[AdFormat::RewardedVideo] = ready; }

Button* MainSceneTest::Find(const std::string& target) {
    if (!target.empty() && target.front() == '^') return FindButtonByKey(engine().world, target);
    return FindButtonByName(engine().world, target);
}

bool MainSceneTest::Click(const std::string& target) {
    Button* b = Find(target);
    if (!b) return false;
    game().Tap(ButtonCentre(*b));
    return true;
}

bool MainSceneTest::PanelShown(int id) {
    const auto& panels = main().panels;
    return id < static_cast<int>(panels.size()) && panels[static_cast<size_t>(id)] &&
           panels[static_cast<size_t>(id)]->ActiveInHierarchy();
}

void MainSceneTest::StartAttemptAndTap() {
    // The result panel's button is tried only when the home panel's is not found, so this works
    // for a first attempt and for a repeat.
    ASSERT_TRUE(Click("HomePlayButton") || Click("ResultPlayButton"));
    RunUntil([&] { return play().playPhase == 0; }, 5);
    ASSERT_EQ(play().playPhase, 0);
    game().Tap({512, 900});
    ASSERT_EQ(main().gameState, MainController::kRunning);
}

void MainSceneTest::CrashWithScore(int score) {
    ScoreManager& s = *ScoreManager::Instance;
    while (s.score < score) s.AddScore(1);
    play().FailAttempt();
}

void MainSceneTest::SaveVeteran(int plays, int coins) {
    KeyValueStore& prefs = engine().prefs();
    prefs.SetInt(keys::kPlayTimes.name, plays);
    prefs.SetInt(keys::kCoins.name, coins);
    prefs.SetString(keys::kStickUnlocked.name, ",0,3,");
}

}  // namespace ts::test
