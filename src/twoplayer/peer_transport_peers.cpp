// PeerTransport's peer list: adding, clearing, identities.
#include "twoplayer/peer_transport.h"

#include "platform/engine/engine.h"
#include "services/global_market_helper.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/peer_messages.h"

namespace ts {

void PeerTransport::AddPeer(std::string_view endpoint) {
    const size_t comma = endpoint.find(',');
    if (comma == std::string_view::npos) return;
    // A text that names no reachable endpoint would only ever be sent nothing: keep it out.
    const auto parsed = ParseEndpointText(endpoint);
    if (!parsed) return;
    PeerInfo peer;
    peer.endpoint.assign(endpoint);
    peer.index = static_cast<int>(peers.size());
    peer.lastHeard = clockSeconds;
    peer.heardAt = Engine::Exists() ? E().time.Realtime() : 0;
    peers.push_back(std::move(peer));
    peerEndpoints.push_back(*parsed);
    RefreshPeerIdentity(static_cast<int>(peers.size()) - 1);
}

void PeerTransport::AddPeerList(std::string_view list) {
    while (!list.empty()) {
        const size_t bar = list.find('|');
        const std::string_view entry = list.substr(0, bar);
        if (!entry.empty()) AddPeer(entry);
        if (bar == std::string_view::npos) break;
        list.remove_prefix(bar + 1);
    }
}

void PeerTransport::ClearPeers() {
    peers.clear();
    peerEndpoints.clear();
}

void PeerTransport::RefreshPeerIdentity(int index) {
    if (index < 0 || index >= static_cast<int>(peers.size())) return;
    PeerInfo& peer = peers[static_cast<size_t>(index)];
    // A guest that has not learned its own index yet treats entry 0, the owner, as remote.
    const bool remote = index != myIndex || (index == 0 && !isRoomOwner && matchMode != 0);
    if (remote) {
        const std::string identity = LookupIdentity(peer.endpoint);
        if (identity.find(',') != std::string::npos) {
            ApplyIdentity(identity, index);
            return;
        }
        peer.name = identity;
        peer.signedIn = 0;
        return;
    }
    peer.name = SanitizeName(ownName ? ownName() : std::string());
    peer.signedIn = GlobalMarketHelper::SignedIn() ? 1 : 0;
}

std::string PeerTransport::LookupIdentity(const std::string& endpoint) const {
    const auto it = peerIdentities.find(endpoint);
    return it == peerIdentities.end() ? std::string("#") : it->second;
}

PeerInfo* PeerTransport::Peer(int index) {
    if (index < 0 || index >= static_cast<int>(peers.size())) return nullptr;
    return &peers[static_cast<size_t>(index)];
}

bool PeerTransport::ApplyIdentity(std::string_view identity, int peerIndex) {
    if (identity.empty() || identity.find(',') == std::string_view::npos || !Peer(peerIndex)) return false;
    // A flag that is not 0 or 1 marks a text no copy of the game wrote: it is not kept.
    const auto parsed = ParseIdentity(identity);
    if (!parsed) return false;
    RememberIdentity(peerIndex, identity);
    PeerInfo& peer = peers[static_cast<size_t>(peerIndex)];
    peer.signedIn = parsed->signedIn;
    // Labels read "<...>" as markup: a name from the wire is sanitized again before it is shown.
    peer.name = ShownName(ts::SanitizeName(parsed->name));
    return true;
}

void PeerTransport::RememberIdentity(int index, std::string_view identity) {
    if (index < 0 || index >= static_cast<int>(peers.size())) return;
    peerIdentities[peers[static_cast<size_t>(index)].endpoint] = std::string(identity);
}

}  // namespace ts
