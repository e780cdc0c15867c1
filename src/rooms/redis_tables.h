#pragma once
// The shared tables on Redis: the quick-match queue, the pairings made and the rooms, changed
// only by the atomic batch script. Calls come from the receive thread, one script call per batch
// (or a few, each bounded), pipelined (a batch may be started before the one before it is read)
// and bounded by the connection's timeouts; a lost connection makes the answers Unavailable and
// is tried again with a growing back-off, never more often than that.
#include "rooms/redis_connection.h"
#include "rooms/room_service.h"
#include "rooms/shared_tables.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace ts {

class RedisTables : public SharedTables {
public:
    // What one script call may carry: a longer batch is split over several calls, so however
    // many requests arrive, Redis never parses or runs an unbounded call.
    static constexpr size_t kMaxCallRequests = 128;
    static constexpr size_t kMaxCallBytes = 16 * 1024;   // argument text, the common head included

    using Log = std::function<void(std::string_view line)>;   // connection lost and regained

    // Connects and loads the scripts now; nullptr and a one-line reason when that fails.
    static std::unique_ptr<RedisTables> Open(const RedisTarget& target, const RoomServiceConfig& config,
                                             std::function<uint64_t()> random, std::string& error, Log log = {});

    void Run(std::span<const TableOp> ops, std::vector<TableResult>& results) override;
    void Start(std::span<const TableOp> ops) override;
    void Finish(std::span<const TableOp> ops, std::vector<TableResult>& results) override;
    bool Notify(int instance, std::string_view message) override;
    int AnswerDescriptor() const override;
    int Instance() const override { return config_.instance; }
    // The tables' time (milliseconds) from now on comes from millis instead of Redis's clock:
    // for a test that steps its own clock. Every instance of one Redis must then use the same.
    void UseClock(std::function<int64_t()> millis) { clock_ = std::move(millis); }
    bool Connected() const { return connection_ && !connection_->Broken(); }

private:
    using Clock = std::chrono::steady_clock;
    RedisTables(const RedisTarget& target, const RoomServiceConfig& config, std::function<uint64_t()> random, Log log);
    bool Connect(std::string& error);
    bool EnsureConnected();
    void Lost(const std::string& why);
    void Head();
    void Encode(const TableOp& op);
    bool SendCalls(std::span<const TableOp> ops, size_t& calls);
    void ReadCall(std::span<const TableOp> ops, const redisReply& reply, std::span<TableResult> results, bool& flushed);
    void Read(const TableOp& op, std::string_view answer, TableResult& result);
    bool SkipReplies(size_t count);

    // What was sent and not read yet, oldest first: a batch's script calls (each call's request
    // count in callSizes_, in the same order), or a reply nobody waits for.
    struct InFlight {
        size_t calls = 0;            // replies to read: one per script call, or the one discarded
        uint64_t connection = 0;     // which connection they were sent on; 0: not sent
        bool discard = false;        // a PUBLISH sent while batches were in flight
    };
    // One request's arguments in args_: where they end and how many bytes they hold.
    struct Encoded {
        size_t end = 0, bytes = 0;
    };

    RedisTarget target_;
    RoomServiceConfig config_;
    std::function<uint64_t()> random_;
    std::function<int64_t()> clock_;
    Log log_;
    std::string prefix_;
    struct {                         // the arguments every call of a kind repeats, as text once
        std::string instance, maxSearchers, perAddressSearchers, silentDrop, pairingLifetime, settle;
        std::string maxRooms, perAddressRooms, roomLifetime;
        std::string perPrefixSearchers, prefixBits, unjoinedLifetime, keptForNew;
    } fixed_;
    std::unique_ptr<RedisConnection> connection_;
    std::string batchSha_;
    Clock::time_point nextAttempt_{};
    std::chrono::milliseconds backoff_{100};
    // Reused, so a batch allocates nothing once they have grown: the script call's common head,
    // every request's arguments one after another, and the views of one call.
    std::vector<std::string> head_, args_;
    size_t headBytes_ = 0, used_ = 0;
    std::vector<Encoded> encoded_;
    std::vector<std::string_view> views_;
    std::deque<InFlight> inFlight_;
    std::deque<size_t> callSizes_;
    std::vector<size_t> reading_;    // the call sizes of the batch being read
    uint64_t connectionCount_ = 0;   // numbers the connections, so replies never cross to a new one
};

}  // namespace ts
