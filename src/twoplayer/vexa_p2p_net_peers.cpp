// VexaP2PNet's peer list: adding, clearing, identities.
#include "twoplayer/vexa_p2p_net.h"

#include "services/global_market_helper.h"
#include "twoplayer/player_p2p_net.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/peer_messages.h"

namespace ts {

// Adds one entry to both peers and peerEndpoints, which run in parallel: the same index must mean
// the same phone in each. A refused text changes neither.
void VexaP2PNet::AddPeer(std::string_view endpoint) {
    const size_t comma = endpoint.find(',');
    if (comma == std::string_view::npos) return;
    // A text that names no reachable endpoint would only ever be sent nothing: keep it out.
    const auto parsed = ParseEndpointText(endpoint);
    if (!parsed) return;
    PeerInfo peer;
    peer.endpoint.assign(endpoint);
    peer.index = static_cast<int>(peers.size());
    peer.lastHeard = clockSeconds;
    peers.push_back(std::move(peer));
    peerEndpoints.push_back(*parsed);
    // Runs last because it looks the new entry up by index in peers.
    RefreshPeerIdentity(static_cast<int>(peers.size()) - 1);
}

// Empty entries are skipped, so "A||B|" offers A and B to AddPeer.
void VexaP2PNet::AddPeerList(std::string_view list) {
    while (!list.empty()) {
        const size_t bar = list.find('|');
        const std::string_view entry = list.substr(0, bar);
        if (!entry.empty()) AddPeer(entry);
        if (bar == std::string_view::npos) break;
        list.remove_prefix(bar + 1);
    }
}

// Leaves peerIdentities alone, so a phone added again at the same endpoint gets its name back;
// callers that want a fresh start clear that map themselves.
void VexaP2PNet::ClearPeers() {
    peers.clear();
    peerEndpoints.clear();
}

void VexaP2PNet::RefreshPeerIdentity(int index) {
    if (index < 0 || index >= static_cast<int>(peers.size())) return;
    PeerInfo& peer = peers[static_cast<size_t>(index)];
    // A guest that has not learned its own index yet treats entry 0, the owner, as remote.
    const bool remote = index != myIndex || (index == 0 && !isRoomOwner && matchMode != 0);
    if (remote) {
        // Held as a separate string because ApplyIdentity writes the same map entry through
        // RememberIdentity while still reading this text.
        const std::string identity = LookupIdentity(peer.endpoint);
        if (identity.find(',') != std::string::npos) {
            if (PlayerP2PNet* match = PlayerP2PNet::Instance.get()) match->ApplyIdentity(identity, index);
            return;
        }
        // The name becomes "#", which RunRoomHello takes as unknown and asks the peer about.
        peer.name = identity;
        peer.signedIn = 0;
        return;
    }
    // This phone's own entry is filled from the name field and the sign-in state, not from a
    // stored identity.
    const PlayerP2PNet* match = PlayerP2PNet::Instance.get();
    peer.name = SanitizeName(match ? match->NameFieldText() : std::string());
    peer.signedIn = GlobalMarketHelper::SignedIn() ? 1 : 0;
}

std::string VexaP2PNet::LookupIdentity(const std::string& endpoint) const {
    const auto it = peerIdentities.find(endpoint);
    return it == peerIdentities.end() ? std::string("#") : it->second;
}

void VexaP2PNet::RememberIdentity(int index, std::string_view identity) {
    if (index < 0 || index >= static_cast<int>(peers.size())) return;
    // Keyed by endpoint rather than index, since indices shift when a member is erased. A later
    // identity from the same endpoint replaces the earlier one.
    peerIdentities[peers[static_cast<size_t>(index)].endpoint] = std::string(identity);
}

}  // namespace ts
