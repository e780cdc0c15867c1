// PeerTransport's room lists: the owner's member list and its "011", a guest taking it over, the
// guest's hello every second, and members leaving.
#include "twoplayer/peer_transport.h"

#include "platform/engine/engine.h"
#include "services/global_market_helper.h"
#include "services/match_flags.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/peer_messages.h"

#include <fmt/format.h>

namespace ts {
namespace {

constexpr float kHelloInterval = 1;   // seconds between a waiting guest's hellos

bool InTwoPlayer() { return MatchFlags::play && MatchFlags::play->TwoPlayerFlag() > 0; }

}  // namespace

void PeerTransport::SendRoomList(int target) {
    const bool open = isRoomOwner && MatchFlags::matchPhase == MatchPhase::Idle && roomState == RoomState::Open && !peers.empty();
    if (!open) {
        SendToPeer(BuildGreeting(roomText_), target);
        return;
    }
    SendToPeer(BuildRoomList(roomText_, peerEndpoints, target), target);
    if (target >= 0) ++peerListDirty;
}

// "011" from the owner: this guest takes the list over and learns its own index.
bool PeerTransport::TakeRoomList(int peer, std::string_view body) {
    // Only the owner (peer 0) lists the room.
    if (isRoomOwner || matchMode != 1 || !InTwoPlayer() || peer != 0) return false;
    const auto list = ParseRoomList(body);   // no comma, empty entries, too many, two own ones: dropped
    if (!list) return false;
    const size_t n = list->members.size();
    if (list->ownIndex >= 0) myIndex = list->ownIndex;
    for (size_t i = 0; i < n; ++i) {
        const std::string endpoint = FormatEndpointText(list->members[i]);
        if (i < peers.size()) {
            PeerInfo& known = peers[i];
            if (known.endpoint != endpoint) {
                peerEndpoints[i] = list->members[i];
                known.index = static_cast<int>(i);
                known.endpoint = endpoint;
                known.name.assign(1, '#');
                known.ForgetSeal();   // another phone now: its seal is its own
            }
            known.state = PeerState::Lobby;
        } else {
            AddPeer(endpoint);
        }
    }
    for (size_t a = 0; a < n && a < peers.size(); ++a) RefreshPeerIdentity(static_cast<int>(a));
    for (size_t a = n; a < peers.size(); ++a) peers[a].state = PeerState::Gone;
    return true;
}

// In the frame step while this guest waits in a room.
void PeerTransport::RunRoomHello() {
    if (matchMode != 1 || roomState != RoomState::Guest) return;
    if (requestTimer < kHelloInterval) {
        requestTimer += E().time.Delta();
        return;
    }
    SendToPeer(BuildIdentity(roomText_, peer_code::kJoinIdentity, GlobalMarketHelper::SignedIn(), ownName ? ownName() : std::string()), 0);
    if (peers.size() >= 2) {
        for (size_t i = 0; i < peers.size(); ++i) {
            if (!peers[i].Present() || peers[i].name != "#") continue;
            RefreshPeerIdentity(static_cast<int>(i));
            if (static_cast<int>(i) != myIndex && peers[i].name == "#") SendToPeer(BuildIdentityAsk(roomText_), static_cast<int>(i));
        }
    }
    requestTimer = 0;
}

void PeerTransport::RemovePeer(int index) {
    if (index < 0 || index >= static_cast<int>(peers.size())) return;
    peers.erase(peers.begin() + index);
    peerEndpoints.erase(peerEndpoints.begin() + index);
    ++peerListDirty;
}

bool PeerTransport::EnterRoomPeers() {
    directToPeers = true;
    matchMode = 1;
    roomState = RoomState::Guest;
    isRoomOwner = false;
    if (!peers.empty() && peers[0].endpoint == roomHostEndpoint) {   // the same room again
        peers[0].state = PeerState::Lobby;
        for (size_t i = 1; i < peers.size(); ++i) {
            peers[i].state = PeerState::Gone;
            peers[i].score = 0;
        }
        requestTimer = 1;   // the first hello goes out in the next frame step
        return false;
    }
    peerIdentities.clear();
    ClearPeers();
    AddPeer(roomHostEndpoint);   // the owner is peer 0
    requestTimer = 1;
    return true;
}

void PeerTransport::OpenRoomAgain() {
    const std::string own = peers.empty() ? std::string() : peers[0].endpoint;
    matchMode = 1;
    roomState = RoomState::Open;
    ClearPeers();
    directToPeers = true;
    myIndex = 0;
    AddPeer(own);
    if (!peers.empty()) peers[0].name = SanitizeName(ownName ? ownName() : std::string());
    ++peerListDirty;
}

}  // namespace ts
