#include "content/statics.h"

#include "gameplay/main_controller.h"
#include "services/match_flags.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "platform/engine/log.h"
#include "scenes/btn_manager.h"
#include "scenes/load_scene_manager.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "services/localization_service.h"
#include "services/vexa_global_config.h"
#include "twoplayer/player_p2p_net.h"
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
    BtnManager::ResetStatics();
    VexaP2PNet::ResetStatics();
    PlayerP2PNet::ResetStatics();
}

}  // namespace ts
