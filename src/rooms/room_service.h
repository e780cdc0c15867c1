#pragma once
// The room service's logic, without sockets or clocks of its own: one datagram in (with the
// time), the datagrams to send out. Tags are checked, sources rate-limited and held to their
// byte credit, quick matches paired, rooms created and joined. Single-threaded by design; the
// server around it serialises calls. The queue and rooms are its own tables by default; with
// shared tables (Redis) the requests that need them wait for Complete at the end of a batch,
// and the rate limits, byte credit and greetings waiting for credit stay this instance's.
#include "platform/net/endpoint.h"
#include "rooms/quick_match.h"
#include "rooms/room_table.h"
#include "rooms/shared_tables.h"
#include "rooms/source_guard.h"
#include "rooms/token_bucket.h"
#include "twoplayer/wire/service_request.h"
#include "twoplayer/wire/wire_keys.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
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
    uint64_t badTags = 0;            // dropped unanswered: nothing is known of who sent them
    uint64_t malformed = 0;          // not a request: too short, not text, or a right tag on no body we know
    uint64_t refusals = 0;           // over rate, cooling down, or a table full
    uint64_t withheld = 0;           // replies not sent because they exceeded the receiver's credit
    uint64_t pairsMade = 0;
    uint64_t roomsCreated = 0;
    uint64_t roomsJoined = 0;
    uint64_t roomsExpired = 0;
    uint64_t unavailable = 0;        // requests answered "-98" because the shared tables could not be reached
    uint64_t joinsRefused = 0;       // "111" unlooked-up: the failed joins over all addresses were spent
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
    // Expiry without traffic, and the owners' asks (at least once a second is plenty).
    void Tick(double now, std::vector<Outgoing>& out);

    // Shared tables from now on (nullptr: back to our own). They must outlive their use here.
    void UseSharedTables(SharedTables* tables) { shared_ = tables; }
    // Runs the requests that wait for the shared tables and answers them; nothing without them.
    void Complete(double now, std::vector<Outgoing>& out);
    // Answers the batch started at the last call and starts the requests waiting now, to be
    // answered at the next call (or Complete): the tables work on one batch while the server
    // reads the next. A server that overlaps must call Complete before it waits for traffic.
    void Overlap(double now, std::vector<Outgoing>& out);
    // Starts the requests waiting now, then answers the batch started at the last call: the
    // tables work on the one while the caller answers the other (a server that waits for the
    // answers to arrive before it calls keeps the tables busy). Complete before waiting, as above.
    void Pipeline(double now, std::vector<Outgoing>& out);
    // A message from another instance through our channel (see instance_message.h).
    void Deliver(std::string_view message, double now, std::vector<Outgoing>& out);

    const RoomCounters& Counters() const { return counters_; }
    size_t WaitingForTables() const { return ops_.size(); }
    size_t SearcherCount() const { return quick_.SearcherCount(); }
    size_t RoomCount() const { return rooms_.Count(); }
    size_t TrackedSources() const { return guard_.AddressCount() + guard_.EndpointCount(); }

private:
    bool Send(std::vector<Outgoing>& out, const Endpoint& to, std::string_view text);
    void RefuseBad(std::vector<Outgoing>& out, const Endpoint& from, double now);
    bool MayCreateRoom(const Endpoint& from, double now);
    void RoomRefused(const Endpoint& from, std::vector<Outgoing>& out);
    std::optional<std::string> MayLookUp(std::string_view typed, double now);
    void JoinMissed(double now);
    void AskSharedOwners(double now, std::vector<Outgoing>& out);
    void QuickPoll(const ServiceRequest& r, const Endpoint& from, bool ack, double now, std::vector<Outgoing>& out);
    void CreateRoom(const ServiceRequest& r, const Endpoint& from, double now, std::vector<Outgoing>& out);
    void JoinRoom(const ServiceRequest& r, std::string_view id, const Endpoint& from, double now, std::vector<Outgoing>& out);
    void QuickAnswer(QuickMatch::Step step, const std::string* matchReply, const Endpoint& from, bool ack,
                     std::vector<Outgoing>& out);
    Endpoint JoinAnswer(const Endpoint& owner, const Endpoint& ownerReported, std::string_view id,
                        const Endpoint& joinerReported, const Endpoint& from, std::vector<Outgoing>& out);
    void Answer(const TableOp& op, const TableResult& result, double now, std::vector<Outgoing>& out);
    void AnswerSearch(const TableOp& op, const TableResult& result, std::vector<Outgoing>& out);
    void AnswerJoin(const TableOp& op, const TableResult& result, double now, std::vector<Outgoing>& out);
    void Queue(TableOp op, double now, std::vector<Outgoing>& out);

    // Greetings for an owner that talks to this instance, waiting for the credit to send them.
    struct OwnerGreetings {
        std::deque<std::string> pending;
        double lastAsk = -1e9;       // when the owner was last sent "100" to earn credit
        double lastUsed = 0;
    };
    void GreetOwner(const Endpoint& owner, std::deque<std::string>& pending, double& lastAsk, std::string greeting,
                    double now, std::vector<Outgoing>& out);
    void GreetSharedOwner(const Endpoint& owner, const Endpoint& joiner, double now, std::vector<Outgoing>& out);
    void FlushGreetings(const Endpoint& owner, double now, std::vector<Outgoing>& out);
    void SendPending(const Endpoint& owner, std::deque<std::string>& pending, std::vector<Outgoing>& out);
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
    RoomLimits roomLimits_;
    SharedTables* shared_ = nullptr;
    void AnswerStarted(double now, std::vector<Outgoing>& out);
    std::vector<TableOp> ops_;                // waiting for Complete
    std::vector<TableOp> started_;            // sent to the tables, answers not read yet
    std::vector<TableOp> next_;               // Pipeline: sent after started_; empty between calls
    std::vector<TableResult> results_;
    std::unordered_map<uint64_t, OwnerGreetings> owners_;   // shared tables: by owner endpoint
    // Shared tables: owners of rooms created here, asked for a sign of life from here.
    struct AskedOwner {
        Endpoint owner;
        double lastSign = 0, lastAsk = 0;
    };
    std::unordered_map<uint64_t, AskedOwner> asking_;
    TokenBucket creations_;                   // room creations over all addresses
    TokenBucket failedJoins_;                 // joins of unknown ids over all addresses
};

}  // namespace ts
