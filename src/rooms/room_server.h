#pragma once
// The room service on real UDP sockets: the logic of RoomService run on receive threads, with
// the monotonic clock and the secure random source. The executable runs one; the game can run
// one in-process on 127.0.0.1. Several receive threads each read their own socket on the one
// port (SO_REUSEPORT: the kernel keeps each sender on one socket, so one phone's requests are
// taken in the order they came) and take the service's lock once per batch, so the system calls,
// most of a request's cost, run side by side. With shared tables the port is shared with the
// other instances on this host too, a tables thread runs the round trips (the receive threads
// never wait for the store), and a listener thread takes what others send through our channel.
#include "platform/net/receive_loop.h"
#include "platform/net/udp_socket.h"
#include "rooms/channel_listener.h"
#include "rooms/reply_lanes.h"
#include "rooms/room_service.h"
#include "rooms/shared_tables.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ts {

// The tables of several instances, and where this instance's channel is read.
struct SharedStore {
    std::unique_ptr<SharedTables> tables;   // nullptr: our own in-memory tables
    RedisTarget channel;
    RoomService::Log warn;                  // the channel lost and regained
};

class RoomServer {
public:
    // The most receive threads (and sockets) one instance runs.
    static constexpr int kMaxReceiveThreads = 16;

    // Binds listen (port 0: the system picks) and starts answering on receiveThreads sockets of
    // that port (clamped to 1..kMaxReceiveThreads). nullptr and a one-line reason in error when a
    // socket cannot be bound.
    static std::unique_ptr<RoomServer> Start(const Endpoint& listen, WireKeys keys, const RoomServiceConfig& config,
                                             std::string& error, RoomService::Log log = {}, SharedStore shared = {},
                                             int receiveThreads = 1);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    Endpoint LocalEndpoint() const { return receivers_.front()->socket.LocalEndpoint(); }
    RoomCounters Counters() const;   // a snapshot, from any thread
    void Tick();                     // expiry without traffic, from any thread
    void Stop();                     // joins the receive thread; idempotent

private:
    // One socket of the port and what its thread alone uses.
    struct Receiver {
        explicit Receiver(UdpSocket s) : socket(std::move(s)) {}
        UdpSocket socket;
        std::vector<Outgoing> out;         // the replies of one batch
        std::vector<DatagramOut> sending;
        std::unique_ptr<ReceiveLoop> loop;   // last: stopped before the rest goes
    };

    RoomServer(std::vector<std::unique_ptr<Receiver>> receivers, WireKeys keys, const RoomServiceConfig& config,
               RoomService::Log log, std::unique_ptr<SharedTables> tables);
    void OnBatch(Receiver& r, std::span<const ReceivedDatagram> batch);
    void RunTables();
    void Deliver(std::string_view message);
    void Send(std::vector<Outgoing>& out, std::vector<DatagramOut>& sending) const;
    double Now() const;

    std::vector<std::unique_ptr<Receiver>> receivers_;   // the first one's socket also sends the rest
    std::unique_ptr<ReplyLanes> lanes_;      // the tables thread's answers go out on them
    std::unique_ptr<SharedTables> tables_;   // used by service_ under mutex_
    mutable std::mutex mutex_;       // guards service_, tables_ and the two below
    std::condition_variable tablesWake_;   // the tables thread: requests wait for it
    std::condition_variable tablesTook_;   // the receive threads: it started what waited
    bool tablesAsleep_ = false, stopping_ = false;
    RoomService service_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::thread tablesThread_;                    // joined before anything above goes
    std::unique_ptr<ChannelListener> listener_;   // stopped before anything above goes
};

}  // namespace ts
