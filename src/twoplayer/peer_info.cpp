/*
 * Forms a peer's label; a missing name yields the guest form even when signed in.
 */
#include "twoplayer/peer_info.h"

#include <fmt/format.h>

namespace ts {

std::string DisplayName(const PeerInfo& peer) {
    if (peer.name.empty() || peer.name == "#") return fmt::format("#Guest {:02}", peer.index);
    if (peer.signedIn == 1) return peer.name;
    return "#" + peer.name;
}

}  // namespace ts
