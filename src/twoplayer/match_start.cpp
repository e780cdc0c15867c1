// MatchSession up to the moment a match begins: the quick-match and room lobbies, both kinds of
// match start with their timers, the clock alignment, the countdown and the duel rematch.
#include "twoplayer/match_session.h"

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "services/localization_service.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_messages.h"
#include "twoplayer/wire/wire_numbers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ts {
namespace {

constexpr int kSeedLimit = 987654321;          // match seeds are below this
constexpr int kRematchHeardWithin = 30;        // seconds: an opponent heard from this recently may rematch
constexpr int kHostIndex = 0;                  // the phone that answers clock requests

MatchPlay* Play() { return MatchFlags::play; }

void SetActive(const Ref<Object>& o, bool active) {
    if (o) o->SetActive(active);
}

// The lobby's line says what this phone waits for: the service finding an opponent, or a room's
// owner pressing start. A line never shown yet takes its key from its text when it first shows.
void ShowWaiting(const Ref<Object>& waiting, const char* key) {
    SetActive(waiting, true);
    Object* line = waiting ? waiting->FindChild("Text") : nullptr;
    LocalizedText* localized = line ? line->Get<LocalizedText>() : nullptr;
    if (!localized) return;
    if (!localized->Key().empty()) {
        if (localized->Key() != key) localized->SetKey(key);
    } else if (Text* text = line->Get<Text>()) {
        text->SetText(key);
    }
}

std::string RandomSeed() { return fmt::format("{}", E().random.Range(0, kSeedLimit)); }

void StartAttemptOfMatch() {
    if (MatchPlay* play = Play()) {
        play->SetScreenGameState(-1);
        play->StartMatchAttempt();
    }
}

}  // namespace

// ---- Quick match -------------------------------------------------------------------------------

void MatchSession::StartQuickMatch() {
    PeerTransport* net = transport.get();
    if (!net) return;
    if (net->serviceState == ServiceState::Refused) {
        net->ServiceUnavailable();
        return;
    }
    if (net->serviceState == ServiceState::NotConnected) {   // this press only connects; a later one searches
        net->Connect();
        return;
    }
    SettleVerdict(false);   // playing again tells the loss that waited
    matchStartTime = 0;
    clockSynced = 0;
    net->searching = true;
    net->matchMode = 0;
    ShowWaiting(waitingPanel, "^searching");
    SetActive(lobbyPanel, true);
    matchPhase = MatchPhase::Idle;
    if (MatchPlay* play = Play()) play->SetTwoPlayerFlag(1);
    if (resultText) resultText->object().SetActive(false);
    if (net->duelMode) {
        SetActive(roomStandingsPanel, false);
        SetActive(duelPanel, true);
    } else if (standingsText) {
        standingsText->SetText("loading...");
    }
    opponentScore = 0;
    if (opponentScoreText) opponentScoreText->SetText("0");
    succeeded = 0;
    searchStart_ = Clock();
    if (MatchPlay* play = Play()) play->StartAttempt();
    if (net->duelMode && net->peers.size() > 1) {   // the rematch test
        const size_t opponent = net->myIndex == 0 ? 1 : 0;
        if (PeerTransport::clockSeconds - kRematchHeardWithin < net->peers[opponent].lastHeard) {
            matchPhase = MatchPhase::RematchWait;
            rematchWaitLeft = kRematchWait;
            net->SendUntilGot(BuildRematchAsk(scratch_), -1);
        }
    }
    if (matchPhase == MatchPhase::Idle) net->StartSearch();
}

// A quick match was found, or a rematch agreed: greetings, then the countdown.
void MatchSession::BeginServiceMatch() {
    PeerTransport* net = transport.get();
    if (!net || matchPhase != MatchPhase::Idle) return;
    SetActive(waitingPanel, false);
    net->searching = false;
    net->directToPeers = true;
    if (MatchPlay* play = Play()) play->SetLevelDescription(net->matchSeed);
    net->SendToPeer(peer_code::kGreeting, -1);   // opens the way through address translation
    if (TwoPlayerEvents::Listening())
        TwoPlayerEvents::Emit("match_found", {{"host", fmt::format("{}", net->hostIndex)},
                                              {"me", fmt::format("{}", net->myIndex)},
                                              {"seed", net->matchSeed},
                                              {"peers", fmt::format("{}", net->peers.size())}});
    matchStartTime = Clock() + kCountdown;
    clockSynced = 0;
    After(0.6f, TimerAction::QuickSync);
    After(1.2f, TimerAction::QuickSync);
    After(1.8f, TimerAction::QuickSync);
    After(1.5f, TimerAction::AnnounceStick);
    // A rematch keeps its peers: their positions count from the new match's first one, and they
    // play from the start, so their avatars glide.
    for (PeerInfo& peer : net->peers) {
        peer.state = PeerState::Playing;
        peer.score = 0;
        peer.lastSeq = 0;
        peer.lastTime = -1;
    }
    StartCountdown();
    StartAttemptOfMatch();
    EmitCountdown();
}

void MatchSession::QuickSyncTick() {
    PeerTransport* net = transport.get();
    if (!net) return;
    if (clockSynced != 0 || net->hostIndex == net->myIndex) SendIdentity(-1);
    else net->SendToPeer(BuildClockAsk(scratch_, Clock()), net->hostIndex);
}

void MatchSession::AnnounceStick() {
    PeerTransport* net = transport.get();
    if (net && Play()) net->SendToPeer(BuildStick(scratch_, Play()->AttemptStickId()), -1);
}

// "190": "A" asks, a seed answers. Only a phone that waits for a rematch itself takes part.
void MatchSession::Rematch(int peer, std::string_view body) {
    PeerTransport* net = transport.get();
    if (!net || net->matchMode != 0 || !net->duelMode || matchPhase != MatchPhase::RematchWait) return;
    std::string seed;
    if (IsRematchAsk(body)) {
        // Both phones ask at once when both press play again: only the host picks the seed, or
        // each would start with its own. The other asks the host again, now that it waits too.
        if (net->myIndex != net->hostIndex) {
            net->SendUntilGot(BuildRematchAsk(scratch_), peer);
            return;
        }
        seed = RandomSeed();
        net->SendUntilGot(BuildRematchSeed(scratch_, seed), peer);
    } else {
        const auto given = ParseSeed(body);
        if (!given) return;
        seed.assign(*given);
    }
    matchPhase = MatchPhase::Idle;
    net->matchSeed = seed;
    TwoPlayerEvents::Emit("rematch", {{"seed", seed}});
    BeginServiceMatch();
}

// ---- Rooms -------------------------------------------------------------------------------------

void MatchSession::ShowRoomLobby() {
    SettleVerdict(false);
    PeerTransport* net = transport.get();
    if (net) {
        net->searching = false;
        net->matchMode = 1;
    }
    ShowWaiting(waitingPanel, "^waiting_for_owner");
    SetActive(lobbyPanel, true);
    matchPhase = MatchPhase::Idle;
    if (MatchPlay* play = Play()) play->SetTwoPlayerFlag(1);
    if (resultText) resultText->object().SetActive(false);
    SetActive(roomStandingsPanel, true);
    SetActive(duelPanel, false);
    RefreshStandings();
    succeeded = 0;
}

// "010" from a waiting guest: the owner answers with the list while the room takes members.
void MatchSession::JoinHello(int peer, std::string_view body) {
    PeerTransport* net = transport.get();
    if (!net) return;
    const MatchPlay* play = Play();
    if (matchPhase == MatchPhase::Idle && net->matchMode == 1 && play && play->TwoPlayerFlag() > 0) {
        ApplyIdentity(body, peer);
        net->SendRoomList(peer);
    } else {
        net->SendToPeer(BuildGreeting(scratch_), peer);
    }
}

void MatchSession::StartRoomMatch() {
    PeerTransport* net = transport.get();
    if (!net || net->peers.size() <= 1) return;
    net->roomState = RoomState::Starting;
    HostStartMatch();
}

void MatchSession::HostStartMatch() {
    PeerTransport* net = transport.get();
    MatchPlay* play = Play();
    if (!net || !play || matchPhase != MatchPhase::Idle || !net->isRoomOwner) return;
    net->SendRoomList(-1);   // with the room closed: "000" to every member
    ShowRoomLobby();
    net->roomState = RoomState::None;
    play->SetLevelDescription(RandomSeed());
    matchStartTime = Clock() + kCountdown;
    After(0.3f, TimerAction::SendStartSeed);
    After(0.8f, TimerAction::SendRoomList);
    After(1.3f, TimerAction::SendStartSeed);
    After(1.5f, TimerAction::AnnounceStick);
    StartCountdown();
    StartAttemptOfMatch();
    ResetPeersForMatch();
    EmitCountdown();
}

// "200" from the owner while this guest waits in the room.
void MatchSession::GuestSeed(int peer, std::string_view body) {
    PeerTransport* net = transport.get();
    MatchPlay* play = Play();
    // Only the owner (peer 0) starts a room's match, and only in room play.
    if (!net || !play || matchPhase != MatchPhase::Idle || net->isRoomOwner || net->matchMode != 1 || peer != 0) return;
    const auto seed = ParseSeed(body);
    // The seed this guest started with last is a late copy of that start, not a new one.
    if (!seed || *seed == lastStartSeed_) return;
    lastStartSeed_.assign(*seed);
    play->SetLevelDescription(*seed);
    GuestStartMatch();
}

void MatchSession::GuestStartMatch() {
    PeerTransport* net = transport.get();
    if (!net || matchPhase != MatchPhase::Idle) return;
    net->roomState = RoomState::None;
    clockSynced = 0;
    net->SendToPeer(BuildGreeting(scratch_), -1);
    After(0.2f, TimerAction::RoomClockRequest);
    After(0.8f, TimerAction::RoomClockRequest);
    After(1.4f, TimerAction::RoomClockRequest);
    After(1.6f, TimerAction::AnnounceStick);
    StartCountdown();
    StartAttemptOfMatch();
    ResetPeersForMatch();
    EmitCountdown();
}

void MatchSession::RoomClockRequest() {
    PeerTransport* net = transport.get();
    if (net && clockSynced == 0) net->SendToPeer(BuildClockAsk(scratch_, Clock()), 0);
}

void MatchSession::ResetPeersForMatch() {
    if (PeerTransport* net = transport.get()) {
        for (PeerInfo& peer : net->peers) {
            peer.state = PeerState::Playing;
            peer.score = 0;
            peer.lastSeq = 0;
            peer.lastTime = -1;
        }
    }
    SetActive(waitingPanel, false);
    RefreshStandings();
    if (MatchPlay* play = Play()) play->RebuildLevel();
}

// ---- Clock alignment ---------------------------------------------------------------------------

void MatchSession::AnswerClock(int peer, std::string_view body) {
    PeerTransport* net = transport.get();
    if (!net || net->myIndex != kHostIndex) return;
    const auto asked = ParseClockAsk(body);
    if (!asked) return;
    net->SendToPeer(BuildClockReply(scratch_, *asked, matchStartTime - Clock()), peer);
}

void MatchSession::ApplyClock(std::string_view body) {
    PeerTransport* net = transport.get();
    if (!net || net->myIndex == kHostIndex || clockSynced != 0) return;
    const auto reply = ParseClockReply(body);
    if (!reply) return;
    // Only a countdown is shifted (a rematch wait is no countdown), and never past its own length:
    // an answer cannot hold the match start back for longer than a countdown lasts.
    if (matchPhase == MatchPhase::Countdown) {
        const double now = Clock();
        const double remaining = std::clamp(reply->remaining - (now - reply->echo) / 2, 0.0, double(kCountdown));
        countdownLeft = static_cast<float>(remaining);
        matchStartTime = remaining + now;
    }
    clockSynced = 1;
}

// ---- Countdown ---------------------------------------------------------------------------------

void MatchSession::StartCountdown() {
    matchPhase = MatchPhase::Countdown;
    countdownLeft = kCountdown;
    droppedClaims = 0;
    opponentScore = 0;   // the claims start again from nothing (below): so does the rule's score
    // The last match's end reports: a phone that starts a new one with us is past them.
    if (PeerTransport* net = transport.get()) {
        net->ForgetRepeats(peer_code::kWon);
        net->ForgetRepeats(peer_code::kOut);
        for (PeerInfo& peer : net->peers) {   // every score starts again from nothing
            peer.claimedScore = 0;
            peer.claimedAt = -1;
        }
    }
}

void MatchSession::RunCountdown() {
    const float dt = E().time.Delta();
    if (matchPhase == MatchPhase::RematchWait) {
        rematchWaitLeft -= dt;
        if (rematchWaitLeft <= 0) {   // no rematch answer: search as usual
            matchPhase = MatchPhase::Idle;
            if (PeerTransport* net = transport.get()) net->ClearPeers();
            StartQuickMatch();
        }
    } else if (matchPhase == MatchPhase::Countdown && countdownLeft > 0) {
        countdownLeft = std::max(0.f, countdownLeft - dt);
        EmitCountdown();
    }
    if (matchPhase == MatchPhase::Countdown && countdownLeft <= 0) BeginPlay();
}

void MatchSession::EmitCountdown() {
    const int remaining = static_cast<int>(std::ceil(countdownLeft));
    if (remaining == shownCountdown_) return;
    shownCountdown_ = remaining;
    if (countdownText) {
        countdownText->object().SetActive(remaining > 0);
        countdownText->SetText(fmt::format("{}", remaining));
    }
    if (TwoPlayerEvents::Listening()) TwoPlayerEvents::Emit("countdown", {{"remaining", fmt::format("{}", remaining)}});
}

void MatchSession::BeginPlay() {
    PeerTransport* net = transport.get();
    MatchPlay* play = Play();
    if (play) {
        play->SetScreenGameState(1);
        play->ShowMatchPanel();
    }
    matchPhase = MatchPhase::Running;
    succeeded = 0;
    counted_ = false;
    playBeganAt_ = E().time.Realtime();
    shownCountdown_ = -1;
    if (countdownText) countdownText->object().SetActive(false);
    SetActive(waitingPanel, false);
    SetActive(lobbyPanel, false);
    if (resultText) resultText->object().SetActive(false);
    if (net) net->searching = false;
    sendTimer = 0;
    positionSeq = 0;
    if (net && !net->duelMode && net->matchMode == 0) {
        for (PeerInfo& peer : net->peers) {
            peer.state = PeerState::Playing;
            peer.score = 0;
            peer.lastSeq = 0;
            peer.lastTime = -1;
        }
        net->RefreshPeerIdentity(net->myIndex);
        RefreshStandings();
    }
    if (play) play->StartGameMusic();
    if (TwoPlayerEvents::Listening() && net && play) {
        const bool duel = net->matchMode == 0 && net->duelMode;
        TwoPlayerEvents::Emit("match_start", {{"seed", play->CurrentLevelDescription()},
                                              {"mode", duel ? "duel" : "room"},
                                              {"peers", fmt::format("{}", net->peers.size())}});
    }
    RuleOnEarlyEnd();
}

// A duel opponent that began before this phone and already ended (its report came during the
// countdown) decided the match: both phones then show the same result.
void MatchSession::RuleOnEarlyEnd() {
    PeerTransport* net = transport.get();
    if (!net || net->matchMode != 0 || !net->duelMode || net->peers.size() < 2) return;
    const PeerInfo& opponent = net->peers[net->myIndex == 0 ? 1 : 0];
    if (opponent.state != PeerState::Won && opponent.state != PeerState::Out) return;
    succeeded = opponent.state == PeerState::Out ? 1 : 0;
    FinishMatch();
}

// ---- Liveness (once a second) ------------------------------------------------------------------

void MatchSession::ShowLiveness() {
    if (PeerTransport::clockSeconds == shownSecond_) return;
    shownSecond_ = PeerTransport::clockSeconds;
    PeerTransport* net = transport.get();
    if (!net) return;
    if (searchTimeText) {
        const bool searching = net->searching && net->matchMode == 0 && searchStart_ >= 0;
        const int seconds = searching ? static_cast<int>(Clock() - searchStart_) : 0;
        searchTimeText->SetText(searching ? fmt::format("{}:{:02}", seconds / 60, seconds % 60) : std::string());
    }
    if (matchPhase != MatchPhase::Running) return;
    if (opponentStatusText && net->duelMode && net->matchMode == 0 && net->peers.size() > 1) {
        const PeerInfo& opponent = net->peers[net->myIndex == 0 ? 1 : 0];
        const bool silent = PeerTransport::clockSeconds - opponent.lastHeard >= kSilentSeconds;
        opponentStatusText->SetText(silent ? LocalizationService::Lookup("^disconnected") : std::string());
    }
    if (net->matchMode == 1 || !net->duelMode) RefreshStandings();
}

}  // namespace ts
