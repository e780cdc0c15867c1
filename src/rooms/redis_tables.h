#pragma once
// The shared tables on Redis: the quick-match queue, the pairings made and the rooms, changed
// only by the atomic scripts. Calls come from the receive thread, pipelined per batch (a batch
// may be started before the one before it is read) and bounded by the connection's timeouts; a lost connection makes the answers Unavailable and is
// tried again with a growing back-off, never more often than that.
#include "rooms/redis_connection.h"
#include "rooms/room_service.h"
#include "rooms/shared_tables.h"

#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ts {

class RedisTables : public SharedTables {
public:
    using Log = std::function<void(std::string_view line)>;   // connection lost and regained

    // Connects and loads the scripts now; nullptr and a one-line reason when that fails.
    static std::unique_ptr<RedisTables> Open(const RedisTarget& target, const RoomServiceConfig& config,
                                             std::function<uint64_t()> random, std::string& error, Log log = {});

    void Run(std::span<const TableOp> ops, std::vector<TableResult>& results) override;
    void Start(std::span<const TableOp> ops) override;
    void Finish(std::span<const TableOp> ops, std::vector<TableResult>& results) override;
    bool Notify(int instance, std::string_view message) override;
    int Instance() const override { return config_.instance; }
    bool Connected() const { return connection_ && !connection_->Broken(); }

private:
    using Clock = std::chrono::steady_clock;
    RedisTables(const RedisTarget& target, const RoomServiceConfig& config, std::function<uint64_t()> random, Log log);
    bool Connect(std::string& error);
    bool EnsureConnected();
    void Lost(const std::string& why);
    void Arguments(const TableOp& op, std::vector<std::string>& args);
    void Read(const TableOp& op, const redisReply& reply, TableResult& result);
    bool SkipReplies(size_t count);

    // What was sent and not read yet, oldest first: a batch's replies, or ones nobody waits for.
    struct InFlight {
        size_t replies = 0;
        uint64_t connection = 0;     // which connection they were sent on; 0: not sent
        bool discard = false;        // a PUBLISH sent while batches were in flight
    };

    RedisTarget target_;
    RoomServiceConfig config_;
    std::function<uint64_t()> random_;
    Log log_;
    std::string prefix_;
    struct {                         // the arguments every call of a kind repeats, as text once
        std::string instance, maxSearchers, perAddressSearchers, silentDrop, pairingLifetime;
        std::string maxRooms, perAddressRooms, roomLifetime;
    } fixed_;
    std::unique_ptr<RedisConnection> connection_;
    std::string searchSha_, createSha_, joinSha_;
    Clock::time_point nextAttempt_{};
    std::chrono::milliseconds backoff_{100};
    std::vector<std::vector<std::string>> args_;   // reused: the arguments of one pipeline
    std::vector<std::string_view> views_;
    std::deque<InFlight> inFlight_;
    uint64_t connectionCount_ = 0;   // numbers the connections, so replies never cross to a new one
};

}  // namespace ts
