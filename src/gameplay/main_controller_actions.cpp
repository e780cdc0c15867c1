// The main scene's button actions: a panel to open, or an action id.
#include "gameplay/main_controller.h"

#include "gameplay/match_flags.h"
#include "gameplay/player_controller.h"
#include "gameplay/sound_manager.h"
#include "platform/device/device.h"
#include "scenes/vexa_panel_maker.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "services/localization_service.h"
#include "services/vexa_global_config.h"
#include "twoplayer/player_p2p_net.h"
#include "twoplayer/vexa_p2p_net.h"

namespace ts {

namespace {

PlayerController* Play() { return PlayerController::Instance.get(); }

}  // namespace

bool MainController::RunButtonAction(const ButtonAction& action) {
    if (action.panelToOpen >= 0) return OpenPanelFromButton(action.panelToOpen);
    RunAction(action);
    return false;
}

bool MainController::OpenPanelFromButton(int panel) {
    if (panel == kBackRulePanel) {
        RunBackRule();
        return true;
    }
    if (panel == 0 && Play()) Play()->isTwoPlayer = 0;
    if (panel == 8) ResetTwoPlayerState();
    OpenPanel(panel);
    return true;
}

void MainController::RunAction(const ButtonAction& action) {
    const int id = action.actionId;
    if (id >= 600 && id <= 700) {
        ChooseLanguage(id - 600);
        return;
    }
    if (id >= 98 && id <= 105) {
        RunTwoPlayerAction(id);
        return;
    }
    switch (id) {
        case 1:
            gameState = kOver;
            OpenPanel(0);
            break;
        case 2: PressPlay(); break;
        case 10:
            OpenPanel(5);
            HidePanelObject(0);
            HidePanelObject(1);
            break;
        case 11: GlobalMarketHelper::ShowLeaderboards(); break;
        case 12:
            if (action.source) action.source->StartRoutine(BtnManager::RequestShareRoutine());
            else StartRoutine(BtnManager::RequestShareRoutine());
            break;
        case 13: E().device().OpenUrl(GlobalGameHelper::GetStoreLink()); break;
        case 15: CycleSoundSetting(action.source); break;
        case 20:
        case 21:
        case 22: ChooseContinue(id); break;
        case 47:
            HideMessage();
            OpenPanel(8);
            break;
        case 48:
            HideMessage();
            // The first rules stand in for the lobby: closing them goes back to where the
            // player came from, the home panel, instead of leaving only the coin bar.
            if (currentPanel == 8 && Panel(8) && !Panel(8)->ActiveSelf()) OpenPanelFromButton(0);
            break;
        case 49: Restart(); break;
        case 50:
            if (Play()) Play()->UseHint();
            break;
        case 51:
            if (Play()) Play()->BuyHints();
            break;
        case 52:
            if (Play()) Play()->WatchVideoForHints();
            break;
        case 599:
            if (languageList) languageList->inputEnabled = false;
            RunBackRule();
            break;
        default: break;   // 80 and ids this scene does not know: nothing
    }
}

void MainController::PressPlay() {
    if (startAllowed <= 0) return;
    PlayerController* play = Play();
    if (!play) return;
    if (play->isTwoPlayer == 0) {
        play->StartAttempt();
        return;
    }
    VexaP2PNet* net = VexaP2PNet::Instance.get();
    if (!net) return;
    if (net->matchMode == 0) {
        if (PlayerP2PNet::Instance) PlayerP2PNet::Instance->StartQuickMatch();
    } else if (net->isRoomOwner) {
        net->ReopenRoom();
    } else {
        net->EnterRoom();
    }
}

// 0 all on -> -1 music off (when there is music) -> 1 all off -> 0, with the menu track again.
void MainController::CycleSoundSetting(BtnManager* source) {
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound) return;
    const int was = sound->soundSetting;
    int next = 0;
    if (was == 0) {
        next = sound->musicMode > 0 ? -1 : 1;
        if (next == -1) sound->StopMusic();
    } else if (was == -1) {
        next = 1;
    }
    sound->soundSetting = next;
    if (next == 0 && sound->musicMode > 0) {
        sound->StopMusic();
        sound->PlayMusic(sound->menuMusic, true);
    }
    if (source) source->RefreshSoundIcon();
    else
        object().world().Each<BtnManager>([](BtnManager& b) {
            if (b.actionId == 15) b.RefreshSoundIcon();
        });
    sound->SetSoundSetting(next);
    if (next != 1) BtnManager::PlayClick();
}

void MainController::ChooseContinue(int action) {
    for (const Ref<Image>& image : {adCountdownImage, coinCountdownImage}) {
        if (!image) continue;
        E().tweens.Pause(image->object());
        image->StopAllRoutines();
    }
    if (action == 20) {
        ContinueTimeout();
        return;
    }
    if (action == 21) {
        GlobalHelper::ShowRewardedVideo(0);
        return;
    }
    // Coins are taken only for a continue that will be granted: an offer left over from an
    // attempt that is no longer on (or a press after it closed) costs nothing.
    const int cost = VexaGlobalConfig::Current().continueCost;
    if (GlobalHelper::GetCoins() >= cost && currentPanel == 2 && Play() && Play()->ContinueWouldBeGranted()) {
        AddCoins(-cost);
        Play()->ContinueAttempt();
    } else {
        ContinueTimeout();
    }
}

void MainController::Restart() {
    PlayerController* play = Play();
    if (play) play->startHintShown = true;   // a restart shows "tap to start" again
    gameState = kOver;
    startAllowed = 1;
    if (play) play->StartAttempt();
}

void MainController::ChooseLanguage(int item) {
    Localization& table = LocalizationService::Get();
    const std::vector<int>& languages = table.AvailableLanguages();
    if (item >= 0 && item < static_cast<int>(languages.size())) table.SetLanguage(languages[static_cast<size_t>(item)]);
    if (languageList) languageList->inputEnabled = false;
    RunBackRule();
}

// ---- Two-player --------------------------------------------------------------------------------

void MainController::ResetTwoPlayerState() {
    MatchFlags::matchPhase = 0;
    if (VexaP2PNet::Instance) VexaP2PNet::Instance->searching = false;
    gameState = kOver;
}

void MainController::RunTwoPlayerAction(int id) {
    VexaP2PNet* net = VexaP2PNet::Instance.get();
    PlayerP2PNet* match = PlayerP2PNet::Instance.get();
    switch (id) {
        case 98:
            if (net) net->matchMode = 0;
            OpenPanel(8);
            break;
        case 99: LeaveMatch(); break;
        case 100:
            if (Play()) Play()->isTwoPlayer = 1;
            if (match) match->StartQuickMatch();
            break;
        case 101:
            if (Play()) Play()->isTwoPlayer = 1;
            if (net && match && match->joinRoomIdText && !net->lastRoomId.empty()) match->joinRoomIdText->SetText(net->lastRoomId);
            OpenPanel(9);
            break;
        case 102:
            OpenPanel(10);
            if (net) net->CreateRoom();
            break;
        case 103:
            if (net) net->JoinRoom();
            break;
        case 104:
            if (net) net->ShareRoom();
            break;
        case 105:
            if (match) match->StartRoomMatch();
            break;
        default: break;
    }
}

void MainController::LeaveMatch() {
    ResetTwoPlayerState();
    VexaP2PNet* net = VexaP2PNet::Instance.get();
    if (!net || net->matchMode != 1) {
        OpenPanel(8);
        return;
    }
    if (net->HasPeers()) {
        if (net->isRoomOwner) {
            OpenPanel(10);
            return;
        }
        net->SendToPeer("-10", -1);
    }
    net->matchMode = 0;
    OpenPanel(8);
}

}  // namespace ts
