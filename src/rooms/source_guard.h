#pragma once
// What the room service allows each source: a request rate per address (over it: one "-99",
// then silence for a cool-down), a rate of room creations per address, and a byte credit per
// endpoint so that what we send to an endpoint never exceeds what came from it. Only requests
// whose tag is right come here: a datagram that fails it is dropped before, so forged garbage
// in a victim's name spends none of the victim's allowance. Both tables are capped; a flood
// cannot grow them.
#include "platform/net/endpoint.h"
#include "rooms/token_bucket.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace ts {

struct SourceLimits {
    double burst = 20;              // requests a source address may send at once
    double perSecond = 10;          // and then per second
    double coolDown = 10;           // seconds of silence after a "-99"
    double badReplyInterval = 1;    // at most one "-98" per address in this many seconds
    size_t creditCap = 4096;        // bytes of unspent credit an endpoint may bank
    size_t maxAddresses = 65536;
    size_t maxEndpoints = 65536;
    double idleExpiry = 120;        // seconds after which a quiet source is forgotten
    double roomBurst = 4;           // rooms an address may create at once
    double roomsPerSecond = 4.0 / 60;   // and then
};

class SourceGuard {
public:
    enum class Admission { Admit, RefuseOnce, Silence };

    explicit SourceGuard(const SourceLimits& limits) : limits_(limits) {}

    // One arriving datagram of `bytes` from `from`: Admit, RefuseOnce (send "-99" now) or
    // Silence (drop: over rate, cooling down, or no room in the tables). Admitted bytes become
    // the endpoint's credit.
    Admission Arrive(const Endpoint& from, size_t bytes, double now);
    // Takes `bytes` of the endpoint's credit for a datagram to it; false (nothing taken) when
    // the credit does not cover it.
    bool Spend(const Endpoint& to, size_t bytes);
    size_t Credit(const Endpoint& to) const;
    // A "-98" to this address now is within its allowance (marks it used).
    bool MayReplyBad(uint32_t address, double now);
    // A room creation from this address now is within its rate (takes it). recent: the address
    // created one lately, so the rooms kept for newcomers are not its to take.
    bool TakeRoom(uint32_t address, double now, bool& recent);
    // Forgets sources quiet for idleExpiry.
    void Sweep(double now);

    size_t AddressCount() const { return addresses_.size(); }
    size_t EndpointCount() const { return endpoints_.size(); }

private:
    struct AddressState {
        double tokens = 0;
        double lastRefill = 0;
        double silentUntil = -1;
        double lastBadReply = -1e9;
        TokenBucket rooms;
    };
    struct EndpointState {
        size_t credit = 0;
        double lastSeen = 0;
    };
    static uint64_t Key(const Endpoint& e) { return (uint64_t{e.address} << 16) | e.port; }

    SourceLimits limits_;
    std::unordered_map<uint32_t, AddressState> addresses_;
    std::unordered_map<uint64_t, EndpointState> endpoints_;
};

}  // namespace ts
