#pragma once
// What one page may do through the WebSocket door, without sockets: a page has no UDP, so each of
// its binary messages is one datagram with a six-byte address in front (relay_frame.h). An empty
// datagram from us is the page's own relay endpoint: the service address and the port of the UDP
// socket that stands for this page, which the service hands to desktop games as the page's
// endpoint. An empty datagram from the page keeps its connection from idling out and goes nowhere.
//
// The rules: a page talks to the service and to the phones the service paired it with, let it
// into a room beside, or that the room's owner listed, and, when it owns a room, to the phones
// that join it (their first checked message admits them, as a room's owner admits them in the
// game, since the service's greeting may wait for credit); each message is size-capped and paid
// from a rate and a byte budget; what comes back from a phone it never learned of is dropped. The
// reported endpoint of its service requests is replaced with its relay endpoint, so no page can
// point desktop games at a third party.
#include "platform/net/endpoint.h"
#include "platform/net/relay_frame.h"
#include "twoplayer/wire/wire_keys.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

inline constexpr size_t kMaxKnownPeers = 32;                            // two rooms' worth of members

struct PageBudget {
    double serviceBurst = 20, servicePerSecond = 10;    // the UDP side's per-source request rate
    double peerBurst = 120, peerPerSecond = 60;         // positions go 20 a second to each of a room's peers
    double bytesBurst = 64 * 1024, bytesPerSecond = 32 * 1024;
};

// Why a message of the page went nowhere.
enum class PageRefusal { None, Size, Rate, Unpaired };

class PageLink {
public:
    // self: this page's relay endpoint; service: where the room service answers.
    PageLink(const WireKeys& keys, Endpoint self, Endpoint service, PageBudget budget, std::function<uint64_t()> random);

    struct Outbound {
        Endpoint to;
        std::string datagram;   // as it leaves (a service request carries our endpoint)
    };
    // One binary message of the page at `now`: where it goes, or why not (refusal; no state
    // changes then beyond the budgets' refill).
    std::optional<Outbound> FromPage(std::span<const char> message, double now, PageRefusal& refusal);

    // One datagram that reached the page's UDP socket: the message for the page (header and
    // datagram), or nullopt when it is not for the page. What the service tells the page, and a
    // room list from a phone it knows, widens the phones it may reach.
    std::optional<std::string> ToPage(std::span<const char> datagram, const Endpoint& from);

    std::string Hello() const;   // the message that tells the page its relay endpoint
    bool Knows(const Endpoint& peer) const;
    size_t KnownPeers() const { return peers_.size(); }
    const Endpoint& Self() const { return self_; }

private:
    struct Bucket {
        double tokens, burst, perSecond, last = 0;
        bool Take(double amount, double now);
        void Refill(double now);
    };
    std::optional<std::string> RewriteRequest(std::string_view datagram) const;
    void Learn(const Endpoint& peer);
    void LearnFromService(std::string_view reply);
    void LearnFromPeer(std::span<const char> datagram);

    const WireKeys& keys_;
    Endpoint self_, service_;
    Bucket service_budget_, peer_budget_, bytes_;
    std::function<uint64_t()> random_;
    std::vector<Endpoint> peers_;   // oldest first; bounded by kMaxKnownPeers
    bool ownsRoom_ = false;         // the service made a room for the page: joiners come unannounced
};

}  // namespace ts
