// MatchSession when a phone goes: the player's own leave, another phone's leave, a phone that goes
// silent in a running match, and an own end that waits for a silent opponent's verdict.
#include "twoplayer/match_session.h"

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_messages.h"

#include <fmt/format.h>

#include <algorithm>

namespace ts {
namespace {

bool QuickDuel(const PeerTransport& net) { return net.matchMode == 0 && net.duelMode; }

}  // namespace

void MatchSession::LeaveMatch() {
    PeerTransport* net = transport.get();
    if (matchPhase == MatchPhase::Verdict) SettleVerdict(false);   // leaving tells the loss it waited to tell
    const bool inMatch = matchPhase == MatchPhase::Running || matchPhase == MatchPhase::Countdown;
    if (net && inMatch && net->HasPeers()) {
        net->SendUntilGot(BuildOut(scratch_), -1);   // the others count this phone out
        // A duel is over for the quitter: the other phone takes its avatar away. (A room guest
        // says so when it leaves the room, a room owner stays the room's.)
        if (QuickDuel(*net)) net->SendUntilGot(BuildLeft(scratch_), -1);
    }
    RemoveAvatars();
    if (matchPhase != MatchPhase::Idle) matchPhase = MatchPhase::Idle;
}

void MatchSession::RemoveAvatars() {
    PeerTransport* net = transport.get();
    if (!net) return;
    for (PeerInfo& peer : net->peers) {
        if (Object* avatar = peer.avatar.get()) avatar->world().Destroy(avatar);
        peer.avatar = nullptr;
    }
}

// "-10": in the open room the owner forgets the member; anywhere else it is marked gone. Either
// way its avatar goes, and a running match may have its last one playing now (CheckSilence).
void MatchSession::PeerLeft(int peer) {
    PeerTransport* net = transport.get();
    PeerInfo* leaver = Peer(peer);
    if (!net || !leaver || peer == net->myIndex) return;   // the own entry never leaves by a message
    if (Object* avatar = leaver->avatar.get()) avatar->world().Destroy(avatar);
    leaver->avatar = nullptr;
    if (matchPhase == MatchPhase::Idle && net->matchMode == 1 && net->isRoomOwner) net->RemovePeer(peer);
    else leaver->state = PeerState::Gone;
    if (TwoPlayerEvents::Listening()) TwoPlayerEvents::Emit("peer_left", {{"peer", fmt::format("{}", peer)}});
    if (matchPhase == MatchPhase::Running) RefreshStandings();
}

bool MatchSession::OthersInMatch() const {
    const PeerTransport* net = transport.get();
    return net && net->peers.size() > 1;
}

double MatchSession::QuietFor(const PeerInfo& peer) const {
    return E().time.Realtime() - std::max(peer.heardAt, playBeganAt_);
}

bool MatchSession::OthersAllQuiet() const {
    const PeerTransport* net = transport.get();
    if (!net) return false;
    bool any = false;
    for (size_t i = 0; i < net->peers.size(); ++i) {
        const PeerInfo& p = net->peers[i];
        if (static_cast<int>(i) == net->myIndex || p.state != PeerState::Playing) continue;
        if (QuietFor(p) < kQuietMark) return false;
        any = true;
    }
    return any;
}

void MatchSession::CheckSilence() {
    PeerTransport* net = transport.get();
    if (!net) return;
    if (matchPhase == MatchPhase::Verdict) {
        bool heard = false, allPastMark = true;
        for (size_t i = 0; i < net->peers.size(); ++i) {
            const PeerInfo& p = net->peers[i];
            if (static_cast<int>(i) == net->myIndex || !p.Present()) continue;
            if (p.heardAt > verdictSince_) heard = true;   // it is there: the own end lost
            else if (p.state == PeerState::Playing && QuietFor(p) < kForfeitSilence) allPastMark = false;
        }
        if (heard) SettleVerdict(false);
        else if (allPastMark) SettleVerdict(true);
        return;
    }
    if (matchPhase != MatchPhase::Running) return;
    for (size_t i = 0; i < net->peers.size(); ++i) {
        PeerInfo& p = net->peers[i];
        if (static_cast<int>(i) == net->myIndex || p.state != PeerState::Playing || QuietFor(p) < kForfeitSilence) continue;
        p.state = PeerState::Out;   // silent past the mark: it forfeits
        if (TwoPlayerEvents::Listening()) TwoPlayerEvents::Emit("peer_end", {{"peer", fmt::format("{}", i)}, {"result", "silent"}});
        RefreshStandings();
    }
    // Whoever is still playing when all the others are out or gone is the last one playing: it wins.
    if (OthersInMatch() && NoOtherAlive()) {
        succeeded = 1;
        FinishMatch();
    }
}

void MatchSession::SettleVerdict(bool won) {
    if (matchPhase != MatchPhase::Verdict) return;
    succeeded = won ? 1 : 0;
    ShowResult();
}

}  // namespace ts
