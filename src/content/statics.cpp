#include "content/statics.h"

#include "gameplay/bg_star_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/match_flags.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "platform/engine/log.h"
#include "scenes/level_scene_controller.h"
#include "scenes/load_scene_manager.h"
#include "scenes/store_scene_ctroller.h"
#include "scenes/stick_scene_controller.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "services/localization_service.h"
#include "services/vexa_global_config.h"
#include "twoplayer/player_p2p_net.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/vexa_p2p_net.h"

namespace ts {

void ResetGameStatics() {
    Log::Reset();
    GlobalHelper::ResetStatics();
    GlobalGameHelper::ResetStatics();
    VexaGlobalConfig::ResetStatics();
    VexaGlobalManager::ResetStatics();
    GlobalMarketHelper::ResetStatics();
    LocalizationService::ResetStatics();
    PlayerController::ResetStatics();
    MainController::ResetStatics();
    ScoreManager::ResetStatics();
    SoundManager::ResetStatics();
    MatchFlags::ResetStatics();
    LoadSceneManager::ResetStatics();
    LevelSceneController::ResetStatics();
    StoreSceneCtroller::ResetStatics();
    StickSceneController::ResetStatics();
    BgStarManager::ResetStatics();
    VexaP2PNet::ResetStatics();
    PlayerP2PNet::ResetStatics();
    TwoPlayerEvents::ResetStatics();
}

}  // namespace ts
