// The test reset puts every class's statics back, as on a new install: each class below has its
// statics changed and must read its first-start values after one ResetGameStatics.
#include "content/statics.h"
#include "gameplay/bg_star_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "menus/btn_manager.h"
#include "scenes/level_scene_controller.h"
#include "scenes/load_scene_manager.h"
#include "scenes/stick_scene_controller.h"
#include "scenes/store_scene_controller.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "services/localization_service.h"
#include "services/match_flags.h"
#include "services/play_request.h"
#include "services/static_state.h"
#include "services/vexa_global_config.h"
#include "twoplayer/match_session.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/peer_transport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ts::test {
namespace {

// Checks the reset of static state from two sides, without starting a game. The first test asks
// the registry which classes have enrolled and looks for the expected names. The second changes
// statics across those classes, calls ResetGameStatics once and reads the values back. The statics
// belong to the whole process, so what one test leaves in them is visible to the next.
TEST(GameStatics, EveryClassWithStaticsIsEnrolled) {
    const auto owners = StaticStateRegistry::Owners();
    // The check goes one way: a listed name that is not enrolled fails and is printed, while an
    // enrolled class missing from this list goes unnoticed. A new owner has to be added by hand.
    for (const char* owner : {"PlayControl", "PlayerController", "MainController", "ScoreManager", "SoundManager",
                              "MatchFlags", "BtnManager", "LoadSceneManager", "GlobalHelper", "GlobalGameHelper",
                              "VexaGlobalConfig", "VexaGlobalManager", "GlobalMarketHelper", "LocalizationService", "Wallet",
                              "AdPacing", "Progress", "Sharing", "LevelSceneController", "StoreSceneController",
                              "StickSceneController", "BgStarManager", "TwoPlayerEvents", "PeerTransport", "MatchSession",
                              "PlayRequest"})
        EXPECT_NE(std::find(owners.begin(), owners.end(), owner), owners.end()) << owner;
}

// Each value written here differs from its first-start value, or the check would pass without any
// reset: nextStickPrice goes from 5 back to 100, selectedLevel from 7 back to 1.
TEST(GameStatics, OneResetPutsEveryClassBack) {
    PlayerController::currentWorld = 3;
    PlayerController::nextStickPrice = 5;
    MainController::playClock = 12;
    // Emptied here, while reportScore below is filled: the reset has to put a callable back in the
    // first and clear the second.
    ScoreManager::onScoreChanged = nullptr;
    MatchFlags::matchPhase = MatchPhase::Running;
    MatchFlags::reportScore = [](int) {};
    BtnManager::sounds.click = [] {};
    // The cast gives the lambda a SceneButtonActions* result; a bare nullptr would make it
    // std::nullptr_t. Only the entry matters, as the map must be empty after the reset.
    BtnManager::RegisterSceneActions("MainScene", [] { return static_cast<SceneButtonActions*>(nullptr); });
    GlobalHelper::coinCache = 40;
    GlobalHelper::playsSinceInterstitial = 2;
    GlobalHelper::screenshotRequest = 1;
    GlobalGameHelper::packId = "changed";
    GlobalGameHelper::lastColorIndex = 2;
    VexaGlobalConfig::appliedSleepTimeout = 9;
    GlobalMarketHelper::servicesKind = 2;
    GlobalMarketHelper::localBoardEnabled = false;
    LevelSceneController::selectedWorld = 2;
    LevelSceneController::selectedLevel = 7;
    PeerTransport::clockSeconds = 5;
    PeerTransport::setup.servicePort = 9;
    // The listener ignores its arguments, since only its presence is checked, through Listening().
    TwoPlayerEvents::AddListener([](std::string_view, std::string_view) {});
    PlayRequest::Ask();

    ResetGameStatics();

    EXPECT_EQ(PlayerController::currentWorld, 0);
    EXPECT_EQ(PlayerController::nextStickPrice, 100);
    EXPECT_EQ(MainController::playClock, 0);
    // ASSERT, not EXPECT, because the next line calls it and an empty one must stop the test
    // first.
    ASSERT_TRUE(ScoreManager::onScoreChanged);   // a listener that does nothing again
    ScoreManager::onScoreChanged(1);
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Idle);
    EXPECT_FALSE(MatchFlags::reportScore);
    EXPECT_FALSE(BtnManager::sounds.click);
    EXPECT_EQ(BtnManager::statics.value.sceneActions.size(), 0u);
    // These three start at -1, so a reset that merely zeroed them would fail here.
    EXPECT_EQ(GlobalHelper::coinCache, -1);
    EXPECT_EQ(GlobalHelper::playsSinceInterstitial, -1);
    EXPECT_EQ(GlobalHelper::screenshotRequest, -1);
    EXPECT_EQ(GlobalGameHelper::packId, "");
    EXPECT_EQ(GlobalGameHelper::lastColorIndex, 0);
    // Not changed above; compared with the build settings instead of a literal, so the test
    // follows the build's own prefix.
    EXPECT_EQ(GlobalGameHelper::serviceIdPrefix, DefaultBuildSettings().serviceIdPrefix);
    EXPECT_EQ(VexaGlobalConfig::appliedSleepTimeout, 0);
    EXPECT_EQ(GlobalMarketHelper::servicesKind, 0);
    EXPECT_TRUE(GlobalMarketHelper::localBoardEnabled);
    // This test creates none of these objects. The Instance checks, here and at the end, make sure
    // no pointer remains after the reset, even if an earlier test in the same process ran a game.
    EXPECT_FALSE(PlayerController::Instance);
    EXPECT_FALSE(MainController::Instance);
    EXPECT_FALSE(SoundManager::Instance);
    EXPECT_FALSE(LoadSceneManager::Instance);
    EXPECT_FALSE(LocalizationService::Instance);
    EXPECT_EQ(LevelSceneController::selectedWorld, 0);
    EXPECT_EQ(LevelSceneController::selectedLevel, 1);
    EXPECT_EQ(PeerTransport::clockSeconds, 0);
    EXPECT_EQ(PeerTransport::setup.servicePort, 0);
    EXPECT_FALSE(TwoPlayerEvents::Listening());
    // Ask() above left a request pending, and the reset must have dropped it.
    EXPECT_FALSE(PlayRequest::Take());
    EXPECT_FALSE(LevelSceneController::Instance);
    EXPECT_FALSE(StoreSceneController::Instance);
    EXPECT_FALSE(StickSceneController::Instance);
    EXPECT_FALSE(BgStarManager::Instance);
    EXPECT_FALSE(PeerTransport::Instance);
    EXPECT_FALSE(MatchSession::Instance);
}

}  // namespace
}  // namespace ts::test
