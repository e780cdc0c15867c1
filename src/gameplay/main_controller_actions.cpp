// The main scene's button actions: a panel to open, or an action id.
#include "gameplay/main_controller.h"

#include "services/match_flags.h"
#include "gameplay/pause_card.h"
#include "gameplay/sound_manager.h"
#include "platform/device/device.h"
#include "menus/vexa_panel_maker.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "services/localization_service.h"
#include "services/resource_paths.h"
#include "services/view_settings.h"
#include "services/vexa_global_config.h"
#include "twoplayer/match_session.h"
#include "twoplayer/peer_transport.h"

namespace ts {

// Returns true when panelToOpen held a panel, false when the action id was run instead. A negative
// panelToOpen means "no panel", and only then is actionId read. OpenPanelFromButton returns true
// on every path, so true does not prove that a panel opened: it may have shown a message.
bool MainController::RunButtonAction(const ButtonAction& action) {
    if (action.panelToOpen >= 0) return OpenPanelFromButton(static_cast<PanelFlow>(action.panelToOpen));
    RunAction(action);
    return false;
}

void MainController::OnButtonStart(BtnManager& button) {
    if (button.actionId == ToInt(MainAction::SoundSetting)) button.RefreshSoundIcon();
}

bool MainController::OpenPanelFromButton(PanelFlow panel) {
    // BackRule stands for a request, not for a panel, so it has to be caught before OpenPanel gets
    // it.
    if (panel == PanelFlow::BackRule) {
        RunBackRule();
        return true;
    }
    // Cleared before OpenPanel, so that whatever opening the home panel does already finds the
    // flag at 0.
    if (panel == PanelFlow::Home && play) play->isTwoPlayer = 0;
    // A set key closes two-player mode: its message is shown and the current panel stays. The test
    // comes before ResetTwoPlayerState, so a refused press leaves gameState and startAllowed as
    // they were.
    if (panel == PanelFlow::TwoPlayerEntry && !PeerTransport::setup.unavailableKey.empty()) {
        GlobalHelper::ShowMessage(LocalizationService::Lookup(PeerTransport::setup.unavailableKey));
        return true;
    }
    if (panel == PanelFlow::TwoPlayerEntry) ResetTwoPlayerState();
    OpenPanel(panel);
    return true;
}

void MainController::RunAction(const ButtonAction& action) {
    const int id = action.actionId;
    // The id carries a row of the language list: BuildLanguagePage gives row 3 the id
    // FirstLanguage + 3, and the subtraction gets the 3 back.
    if (IsActionIn(id, MainAction::FirstLanguage, MainAction::LastLanguage)) {
        ChooseLanguage(id - ToInt(MainAction::FirstLanguage));
        return;
    }
    // A range of ids goes to RunTwoPlayerAction, so a new two-player action must lie between
    // JoinBack and CopyRoomId in the enum. Outside that range it would end in the default case
    // below.
    if (IsActionIn(id, MainAction::JoinBack, MainAction::CopyRoomId)) {
        RunTwoPlayerAction(static_cast<MainAction>(id));
        return;
    }
    switch (static_cast<MainAction>(id)) {
        case MainAction::PauseResume:
            if (pauseCard) pauseCard->Resume();
            break;
        // Going home from the pause card is the Home action with one step before it: the card
        // closes, then control falls through.
        case MainAction::PauseHome:
            if (pauseCard) pauseCard->Close();
            [[fallthrough]];
        case MainAction::Home:
            gameState = GameState::Over;
            OpenPanel(PanelFlow::Home);
            break;
        case MainAction::Play: PressPlay(); break;
        case MainAction::SettingsPopup:
            RefreshViewToggles();
            OpenPanel(PanelFlow::Popup);
            // Hidden after OpenPanel, so the popup stands without these two whatever opening it
            // has shown.
            HidePanelObject(PanelObject::CoinBar);
            HidePanelObject(PanelObject::Home);
            break;
        case MainAction::Leaderboards: GlobalMarketHelper::ShowLeaderboards(); break;
        case MainAction::Share:
            // The routine runs on the pressed button; an action without a source runs it on this
            // controller.
            if (action.source) action.source->StartRoutine(BtnManager::RequestShareRoutine());
            else StartRoutine(BtnManager::RequestShareRoutine());
            break;
        case MainAction::StoreLink: E().device().OpenUrl(GlobalGameHelper::GetStoreLink()); break;
        case MainAction::SoundSetting: CycleSoundSetting(action.source); break;
        case MainAction::ReducedMotion:
        case MainAction::HighContrast:
        case MainAction::QuickRetry: ToggleViewSetting(static_cast<MainAction>(id)); break;
        case MainAction::RefuseContinue:
        case MainAction::VideoContinue:
        case MainAction::CoinContinue: ChooseContinue(static_cast<MainAction>(id)); break;
        case MainAction::RulesOk:
            // The first visit only showed the rules and marked them as read. Opening the entry
            // again now finds that mark, so OpenTwoPlayerEntry shows the lobby and connects.
            HideMessage();
            OpenPanel(PanelFlow::TwoPlayerEntry);
            break;
        case MainAction::RulesClose:
            HideMessage();
            // The first rules stand in for the lobby: closing them goes back to where the
            // player came from, the home panel, instead of leaving only the coin bar.
            if (currentPanel == PanelFlow::TwoPlayerEntry && Panel(PanelObject::Lobby) &&
                !Panel(PanelObject::Lobby)->ActiveSelf())
                OpenPanelFromButton(PanelFlow::Home);
            break;
        case MainAction::Restart: Restart(); break;
        case MainAction::WatchReplay:
            if (PlayControl* p = play.get()) p->WatchLast();
            break;
        case MainAction::Hint:
            if (play) play->UseHint();
            break;
        case MainAction::BuyHints:
            if (play) play->BuyHints();
            break;
        case MainAction::VideoHints:
            if (play) play->WatchVideoForHints();
            break;
        case MainAction::LanguageBack:
            // Leaving the list takes the same steps as ChooseLanguage, only without setting a
            // language.
            if (languageList) languageList->inputEnabled = false;
            RunBackRule();
            break;
        default: break;   // Nothing and ids this scene does not know
    }
}

// Starts what "play" means at the moment: a solo attempt, a quick match or a room. While
// startAllowed is 0 or less the press is dropped without a sign; OpenResultPanel sees to it that
// EnableStart is called, at once or after a wait.
void MainController::PressPlay() {
    if (startAllowed <= 0) return;
    PlayControl* p = play.get();
    if (!p) return;
    if (p->Solo()) {
        // Read before StartAttempt, since afterwards currentPanel need no longer be Result. Only a
        // start from the result panel counts as a retry and may keep the tap.
        const bool retry = currentPanel == PanelFlow::Result;
        p->StartAttempt();
        if (retry) KeepStartTapForQuickRetry();
        return;
    }
    PeerTransport* net = PeerTransport::Instance.get();
    MatchSession* match = MatchSession::Instance.get();
    if (!net || !match) return;
    // matchMode 0 is the quick match. Other values mean a room, which its owner reopens and a
    // guest enters.
    if (net->matchMode == 0) match->StartQuickMatch();
    else if (net->isRoomOwner) match->ReopenRoom();
    else match->EnterRoom();
}

// The hint is marked before the press, as Restart marks it before StartAttempt, because the press
// may start the attempt that shows it.
void MainController::PlayOnArrival() {
    if (play && play->Solo()) play->MarkStartHint();   // the words say what the waiting ball wants
    PressPlay();
}

// 0 all on -> -1 music off (when there is music) -> 1 all off -> 0, with the menu track again.
void MainController::CycleSoundSetting(BtnManager* source) {
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound) return;
    const int was = sound->soundSetting;
    int next = 0;
    if (was == 0) {
        // Without music the step "music off" would change nothing, so it is skipped: musicMode 0
        // goes 0, 1, 0, while musicMode 1 goes 0, -1, 1, 0. The step from -1 to 1 needs no
        // StopMusic, as the music stopped one press earlier.
        next = sound->musicMode > 0 ? -1 : 1;
        if (next == -1) sound->StopMusic();
    } else if (was == -1) {
        next = 1;
    }
    // Set before the music and the icons are touched, so that code reading the field during those
    // calls finds the new value.
    sound->soundSetting = next;
    // Whatever was playing is stopped first, then the menu track starts.
    if (next == 0 && sound->musicMode > 0) {
        sound->StopMusic();
        sound->PlayMusic(sound->menuMusic, true);
    }
    // A press refreshes just its own button. Without a source the world is searched for the sound
    // buttons.
    if (source) source->RefreshSoundIcon();
    else
        object().world().Each<BtnManager>([](BtnManager& b) {
            if (b.actionId == ToInt(MainAction::SoundSetting)) b.RefreshSoundIcon();
        });
    sound->SetSoundSetting(next);
    // The click answers the press in settings 0 and -1; with all sound off it stays silent.
    if (next != 1) BtnManager::PlayClick();
}

// Flips the stored value, then lets RefreshViewToggles read the store again, so the icons follow
// what was stored and not what was asked for.
void MainController::ToggleViewSetting(MainAction which) {
    KeyValueStore& prefs = Prefs();
    if (which == MainAction::ReducedMotion) ViewSettings::SetReducedMotion(prefs, !ViewSettings::ReducedMotion(prefs));
    if (which == MainAction::HighContrast) ViewSettings::SetHighContrast(prefs, !ViewSettings::HighContrast(prefs));
    if (which == MainAction::QuickRetry) ViewSettings::SetQuickRetry(prefs, !ViewSettings::QuickRetry(prefs));
    RefreshViewToggles();
}

// Each toggle's icon shows its setting as stored.
void MainController::RefreshViewToggles() {
    const KeyValueStore& prefs = Prefs();
    const bool reduced = ViewSettings::ReducedMotion(prefs), contrast = ViewSettings::HighContrast(prefs);
    const bool quick = ViewSettings::QuickRetry(prefs);
    object().world().Each<BtnManager>([&](BtnManager& b) {
        bool on = false;
        if (b.actionId == ToInt(MainAction::ReducedMotion)) on = reduced;
        else if (b.actionId == ToInt(MainAction::HighContrast)) on = contrast;
        else if (b.actionId == ToInt(MainAction::QuickRetry)) on = quick;
        else return;
        Object* child = b.object().FindChild("Image");
        Image* image = child ? child->Get<Image>() : nullptr;
        // If the sprite does not load or the button has no "Image" child, the icon stays as it
        // was.
        if (auto sprite = E().resources.LoadSprite(paths::ButtonSprite(on ? "Btn_ToggleOn" : "Btn_ToggleOff")); image && sprite)
            image->sprite = sprite;
    });
}

void MainController::ChooseContinue(MainAction action) {
    // Both countdowns stop before the answer is looked at. ContinueCountdown runs on
    // adCountdownImage and would otherwise close the offer while the player watches the video;
    // pausing the tween keeps the ring from emptying further.
    for (const Ref<Image>& image : {adCountdownImage, coinCountdownImage}) {
        if (!image) continue;
        E().tweens.Pause(image->object());
        image->StopAllRoutines();
    }
    if (action == MainAction::RefuseContinue) {
        // Refusing ends as running out of time does: with the result panel.
        ContinueTimeout();
        return;
    }
    if (action == MainAction::VideoContinue) {
        // Nothing is granted in this method, which is done once the video has been asked for.
        GlobalHelper::ShowRewardedVideo(0);
        return;
    }
    // Coins are taken only for a continue that will be granted: an offer left over from an
    // attempt that is no longer on (or a press after it closed) costs nothing.
    const int cost = VexaGlobalConfig::Current().continueCost;
    // The price itself is enough: at a cost of 20, 20 coins pass and 19 do not. All conditions are
    // tested before AddCoins, so there is no need to pay anything back.
    if (GlobalHelper::GetCoins() >= cost && currentPanel == PanelFlow::ContinueOffer && play &&
        play->ContinueWouldBeGranted()) {
        AddCoins(-cost);
        play->ContinueAttempt();
    } else {
        // ContinueTimeout returns at once unless the offer is the current panel, so a late press
        // neither costs coins nor changes the panel.
        ContinueTimeout();
    }
}

// Does not ask startAllowed but sets it to 1, so a restart gets past the waiting time of the
// result panel. The state is reset even when there is no play object.
void MainController::Restart() {
    PlayControl* p = play.get();
    if (p) p->MarkStartHint();   // a restart shows "tap to start" again
    gameState = GameState::Over;
    startAllowed = 1;
    if (!p) return;
    p->StartAttempt();
    KeepStartTapForQuickRetry();
}

// With quick retry a restart is one press: the run starts as soon as the level is built.
void MainController::KeepStartTapForQuickRetry() {
    // Has to run after StartAttempt: Restart sets gameState to Over just before it, so Ready here
    // tells that a new attempt is waiting for its tap.
    if (play && gameState == GameState::Ready && ViewSettings::QuickRetry(Prefs())) play->KeepStartTap();
}

// The item is a place in AvailableLanguages, not a language number. With 5 languages 0 to 4 are
// valid; another item keeps the current language, but the list closes all the same.
void MainController::ChooseLanguage(int item) {
    Localization& table = LocalizationService::Get();
    const std::vector<int>& languages = table.AvailableLanguages();
    if (item >= 0 && item < static_cast<int>(languages.size())) table.SetLanguage(languages[static_cast<size_t>(item)]);
    if (languageList) languageList->inputEnabled = false;
    RunBackRule();
}

// ---- Two-player --------------------------------------------------------------------------------

void MainController::ResetTwoPlayerState() {
    // Ends the match but does not itself touch matchMode, isRoomOwner or the peers, because
    // MainController::LeaveMatch reads them right after this call to choose the way out.
    if (MatchSession* match = MatchSession::Instance.get()) match->LeaveMatch();
    MatchFlags::matchPhase = MatchPhase::Idle;
    if (PeerTransport::Instance) PeerTransport::Instance->searching = false;
    gameState = GameState::Over;
    // The attempt is abandoned, as by the home button: the next quick match or room may start
    // one at once instead of leaving the player on the menu while it searches.
    startAllowed = 1;
}

// The transport and the session may both be missing. Panels still open then, and only the steps
// that need the missing object are skipped.
void MainController::RunTwoPlayerAction(MainAction id) {
    PeerTransport* net = PeerTransport::Instance.get();
    MatchSession* match = MatchSession::Instance.get();
    switch (id) {
        case MainAction::JoinBack:
            // Back to quick match, so that a later PressPlay does not try to enter a room.
            if (net) net->matchMode = 0;
            OpenPanel(PanelFlow::TwoPlayerEntry);
            break;
        case MainAction::LeaveMatch: LeaveMatch(); break;
        case MainAction::QuickMatch:
            // Two-player mode is on before the search starts, so a match found at once already
            // meets the right mode.
            if (play) play->isTwoPlayer = 1;
            if (match) match->StartQuickMatch();
            break;
        case MainAction::OpenJoinRoom:
            if (play) play->isTwoPlayer = 1;
            // Offers the last room again to save typing; without one the field keeps its text.
            if (net && match && match->joinRoomIdText && !net->lastRoomId.empty()) match->joinRoomIdText->SetText(net->lastRoomId);
            OpenPanel(PanelFlow::JoinRoom);
            break;
        case MainAction::CreateRoom:
            OpenPanel(PanelFlow::Room);
            if (match) match->CreateRoom();
            break;
        case MainAction::JoinRoom:
            if (match) match->JoinRoom();
            break;
        case MainAction::ShareRoom:
            if (match) match->ShareRoom();
            break;
        case MainAction::StartRoomMatch:
            if (match) match->StartRoomMatch();
            break;
        case MainAction::CopyRoomId:
            // An empty label means there is no room id, and the player's clipboard is left alone.
            if (match && match->roomIdText && !match->roomIdText->GetText().empty())
                E().device().SetClipboard(match->roomIdText->GetText());
            break;
        default: break;
    }
}

void MainController::LeaveMatch() {
    ResetTwoPlayerState();
    PeerTransport* net = PeerTransport::Instance.get();
    // Outside a room there is no one to send back or to tell, so the entry panel opens directly.
    if (!net || net->matchMode != 1) {
        OpenPanel(PanelFlow::TwoPlayerEntry);
        return;
    }
    // From a room match or its result the owner goes back to its room; on the room panel itself
    // leaving closes the room, or the owner could never get out of it.
    if (net->isRoomOwner && net->HasPeers() && currentPanel != PanelFlow::Room) {
        OpenPanel(PanelFlow::Room);
        return;
    }
    // The owner closes the room for all its guests. A guest only reports its own leaving, and only
    // while there are peers to hear it.
    if (net->isRoomOwner) CloseOwnRoom(*net);
    else if (net->HasPeers()) net->SendUntilGot("-10", -1);
    // With matchMode 0 RoomPlay is false and PressPlay means a quick match again.
    net->matchMode = 0;
    OpenPanel(PanelFlow::TwoPlayerEntry);
}

// Each guest is told by its address, which outlasts the member list cleared here; then no one is
// admitted any more.
void MainController::CloseOwnRoom(PeerTransport& net) {
    // The list also holds the owner, at myIndex, and places may be empty. With myIndex 0 and peers
    // present at 0 and 1 but not at 2, only peer 1 gets the message.
    for (size_t i = 0; i < net.peers.size(); ++i)
        if (static_cast<int>(i) != net.myIndex && net.peers[i].Present()) net.SendUntilGot("-10", -2, net.peers[i].endpoint);
    // The state is cleared after the loop, since ClearPeers takes away the addresses it sends to.
    net.roomState = RoomState::None;
    net.isRoomOwner = false;
    net.ClearPeers();
    // With roomIdText empty the copy button does nothing, so the id of a closed room cannot be
    // passed on.
    if (MatchSession* match = MatchSession::Instance.get()) {
        if (match->roomIdText) match->roomIdText->SetText("");
        if (match->memberListText) match->memberListText->SetText("");
    }
}

}  // namespace ts
