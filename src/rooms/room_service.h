#pragma once
// The room service's logic, without sockets or clocks of its own: one datagram in (with the
// time), the datagrams to send out. Tags are checked, sources rate-limited and held to their
// byte credit, quick matches paired, rooms created and joined. Single-threaded by design; the
// server around it serialises calls.
#include "platform/net/endpoint.h"
#include "rooms/quick_match.h"
#include "rooms/room_table.h"
#include "rooms/source_guard.h"
#include "twoplayer/wire/service_request.h"
#include "twoplayer/wire/wire_keys.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct RoomServiceConfig {
    int instance = 1;                // the first part of every room id
    SourceLimits sources;
    QuickMatchLimits quickMatch;
    RoomLimits rooms;
};

struct RoomCounters {
    uint64_t requests = 0;           // datagrams that arrived
    uint64_t badTags = 0;
    uint64_t malformed = 0;          // tag right, or too short to have one, but not a request we know
    uint64_t refusals = 0;           // over rate, cooling down, or a table full
    uint64_t withheld = 0;           // replies not sent because they exceeded the receiver's credit
    uint64_t pairsMade = 0;
    uint64_t roomsCreated = 0;
    uint64_t roomsJoined = 0;
    uint64_t roomsExpired = 0;
};
std::string FormatCounters(const RoomCounters& c);   // "requests=1 bad_tags=0 ..."

struct Outgoing {
    Endpoint to;
    std::string text;
};

class RoomService {
public:
    using Log = std::function<void(std::string_view line)>;   // --verbose: one line per event

    RoomService(WireKeys keys, const RoomServiceConfig& config, std::function<uint64_t()> random, Log log = {});

    // One datagram from `from` at `now` (seconds on a monotonic clock); what to send goes to out.
    void Handle(std::span<const char> datagram, const Endpoint& from, double now, std::vector<Outgoing>& out);
    // Expiry without traffic (at least once a second is plenty).
    void Tick(double now);

    const RoomCounters& Counters() const { return counters_; }
    size_t SearcherCount() const { return quick_.SearcherCount(); }
    size_t RoomCount() const { return rooms_.Count(); }
    size_t TrackedSources() const { return guard_.AddressCount() + guard_.EndpointCount(); }

private:
    bool Send(std::vector<Outgoing>& out, const Endpoint& to, std::string_view text);
    void RefuseBad(std::vector<Outgoing>& out, const Endpoint& from, RequestFault fault, double now);
    void QuickPoll(const ServiceRequest& r, const Endpoint& from, bool ack, double now, std::vector<Outgoing>& out);
    void CreateRoom(const ServiceRequest& r, const Endpoint& from, double now, std::vector<Outgoing>& out);
    void JoinRoom(const ServiceRequest& r, std::string_view id, const Endpoint& from, double now, std::vector<Outgoing>& out);
    void GreetOwner(Room& room, std::string greeting, double now, std::vector<Outgoing>& out);
    void FlushGreetings(const Endpoint& owner, double now, std::vector<Outgoing>& out);
    void Event(std::string line);

    WireKeys keys_;
    SourceGuard guard_;
    QuickMatch quick_;
    RoomTable rooms_;
    Log log_;
    RoomCounters counters_;
    size_t maxPendingGreetings_;
    double lastSweep_ = -1e9;
    std::vector<QuickMatch::NewPair> made_;   // reused: no allocation per poll once grown
};

}  // namespace ts
