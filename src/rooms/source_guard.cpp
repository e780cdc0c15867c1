/*
 * Keeps two tables: one by address for the rates and one by address and port for reply credit.
 * Arrive creates the entries, so it has to run before Spend, MayReplyBad and TakeRoom, which
 * refuse a source they do not know, and Sweep removes them. Times come from the caller, and the
 * calls must share one clock.
 */
#include "rooms/source_guard.h"

#include <algorithm>

namespace ts {

SourceGuard::Admission SourceGuard::Arrive(const Endpoint& from, size_t bytes, double now) {
    auto address = addresses_.find(from.address);
    if (address == addresses_.end()) {
        if (addresses_.size() >= limits_.maxAddresses) return Admission::Silence;
        // A new address starts with a full bucket: at a burst of 20, twenty requests in one
        // instant pass and the next gets RefuseOnce.
        address = addresses_.emplace(from.address, AddressState{limits_.burst, now, -1, -1e9,
                                                                  TokenBucket::Full(limits_.roomBurst, now)}).first;
    }
    AddressState& a = address->second;
    // Tested before the refill, so requests during the cool-down change nothing.
    if (now < a.silentUntil) return Admission::Silence;
    a.tokens = std::min(limits_.burst, a.tokens + std::max(0.0, now - a.lastRefill) * limits_.perSecond);
    a.lastRefill = now;
    if (a.tokens < 1) {
        a.silentUntil = now + limits_.coolDown;
        a.tokens = 0;
        return Admission::RefuseOnce;
    }
    a.tokens -= 1;

    auto endpoint = endpoints_.find(Key(from));
    if (endpoint == endpoints_.end()) {
        if (endpoints_.size() >= limits_.maxEndpoints) return Admission::Silence;
        endpoint = endpoints_.emplace(Key(from), EndpointState{}).first;
    }
    endpoint->second.credit = std::min(limits_.creditCap, endpoint->second.credit + bytes);
    endpoint->second.lastSeen = now;
    return Admission::Admit;
}

bool SourceGuard::Spend(const Endpoint& to, size_t bytes) {
    const auto it = endpoints_.find(Key(to));
    if (it == endpoints_.end() || it->second.credit < bytes) return false;
    it->second.credit -= bytes;
    return true;
}

size_t SourceGuard::Credit(const Endpoint& to) const {
    const auto it = endpoints_.find(Key(to));
    return it == endpoints_.end() ? 0 : it->second.credit;
}

bool SourceGuard::MayReplyBad(uint32_t address, double now) {
    const auto it = addresses_.find(address);
    if (it == addresses_.end() || now - it->second.lastBadReply < limits_.badReplyInterval) return false;
    it->second.lastBadReply = now;
    return true;
}

bool SourceGuard::TakeRoom(uint32_t address, double now, bool& recent) {
    const auto it = addresses_.find(address);
    if (it == addresses_.end()) return false;   // never: a request was admitted from it first
    TokenBucket& rooms = it->second.rooms;
    rooms.Refill(now, limits_.roomsPerSecond, limits_.roomBurst);
    // Read between refill and take: a first creation finds 4 tokens (not recent), one a second
    // later about 3.07 (recent).
    recent = rooms.tokens < limits_.roomBurst;
    return rooms.Take(now, limits_.roomsPerSecond, limits_.roomBurst);
}

void SourceGuard::Sweep(double now) {
    std::erase_if(addresses_, [&](const auto& entry) {
        const AddressState& a = entry.second;
        // An address still in its cool-down stays, since forgetting it would hand it a full
        // bucket.
        return now >= a.silentUntil && now - a.lastRefill >= limits_.idleExpiry;
    });
    std::erase_if(endpoints_, [&](const auto& entry) { return now - entry.second.lastSeen >= limits_.idleExpiry; });
}

}  // namespace ts
