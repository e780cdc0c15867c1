// VexaP2PNet's room lists: the owner's member list and its "011", a guest taking it over, the
// guest's hello every second, and members leaving.
#include "twoplayer/vexa_p2p_net.h"

#include "platform/engine/engine.h"
#include "services/global_market_helper.h"
#include "services/match_flags.h"
#include "twoplayer/player_p2p_net.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/peer_messages.h"

#include <fmt/format.h>

namespace ts {
namespace {

constexpr float kHelloInterval = 1;   // seconds between a waiting guest's hellos

bool InTwoPlayer() { return MatchFlags::play && MatchFlags::play->TwoPlayerFlag() > 0; }

}  // namespace

void VexaP2PNet::SendRoomList(int target) {
    const bool open = isRoomOwner && MatchFlags::matchPhase == 0 && roomState == 1 && !peers.empty();
    if (!open) {
        SendToPeer(BuildGreeting(roomText_), target);
        return;
    }
    SendToPeer(BuildRoomList(roomText_, peerEndpoints, target), target);
    if (target >= 0) ++peerListDirty;
}

// "011" from the owner: this guest takes the list over and learns its own index.
void VexaP2PNet::TakeRoomList(int peer, std::string_view body) {
    // Only the owner (peer 0) lists the room.
    if (isRoomOwner || matchMode != 1 || !InTwoPlayer() || peer != 0) return;
    const auto list = ParseRoomList(body);   // no comma, empty entries, too many, two own ones: dropped
    if (!list) return;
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
            }
            known.state = 0;
        } else {
            AddPeer(endpoint);
        }
    }
    for (size_t a = 0; a < n && a < peers.size(); ++a) RefreshPeerIdentity(static_cast<int>(a));
    for (size_t a = n; a < peers.size(); ++a) peers[a].state = PeerInfo::kGone;
    if (PlayerP2PNet* match = PlayerP2PNet::Instance.get()) match->RefreshStandings();
}

// In the frame step while this guest waits in a room.
void VexaP2PNet::RunRoomHello() {
    if (matchMode != 1 || roomState != 2) return;
    if (requestTimer < kHelloInterval) {
        requestTimer += E().time.Delta();
        return;
    }
    const PlayerP2PNet* match = PlayerP2PNet::Instance.get();
    SendToPeer(BuildIdentity(roomText_, peer_code::kJoinIdentity, GlobalMarketHelper::SignedIn(),
                             match ? match->NameFieldText() : std::string()),
               0);
    if (peers.size() >= 2) {
        for (size_t i = 0; i < peers.size(); ++i) {
            if (!peers[i].Present() || peers[i].name != "#") continue;
            RefreshPeerIdentity(static_cast<int>(i));
            if (static_cast<int>(i) != myIndex && peers[i].name == "#") SendToPeer(BuildIdentityAsk(roomText_), static_cast<int>(i));
        }
    }
    requestTimer = 0;
}

// "-10": in the open room the owner forgets the member; anywhere else it is marked gone.
void VexaP2PNet::PeerLeft(int peer) {
    if (peer < 0 || peer >= static_cast<int>(peers.size())) return;
    if (MatchFlags::matchPhase == 0 && matchMode == 1 && isRoomOwner) {
        if (peer == myIndex) return;   // the owner's own entry never leaves by a message
        peers.erase(peers.begin() + peer);
        peerEndpoints.erase(peerEndpoints.begin() + peer);
        ++peerListDirty;
    } else {
        peers[static_cast<size_t>(peer)].state = PeerInfo::kGone;
    }
    if (TwoPlayerEvents::Listening()) TwoPlayerEvents::Emit("peer_left", {{"peer", fmt::format("{}", peer)}});
}

}  // namespace ts
