#pragma once
// The room service on a real UDP socket: the logic of RoomService run on a receive thread, with
// the monotonic clock and the secure random source. The executable runs one; the game can run
// one in-process on 127.0.0.1. With shared tables the port is shared with the other instances
// on this host (SO_REUSEPORT) and a listener thread takes what they send through our channel.
#include "platform/net/receive_loop.h"
#include "platform/net/udp_socket.h"
#include "rooms/channel_listener.h"
#include "rooms/room_service.h"
#include "rooms/shared_tables.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ts {

// The tables of several instances, and where this instance's channel is read.
struct SharedStore {
    std::unique_ptr<SharedTables> tables;   // nullptr: our own in-memory tables
    RedisTarget channel;
    RoomService::Log warn;                  // the channel lost and regained
};

class RoomServer {
public:
    // Binds listen (port 0: the system picks) and starts answering. nullptr and a one-line reason
    // in error when the socket cannot be bound.
    static std::unique_ptr<RoomServer> Start(const Endpoint& listen, WireKeys keys, const RoomServiceConfig& config,
                                             std::string& error, RoomService::Log log = {}, SharedStore shared = {});
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    Endpoint LocalEndpoint() const { return socket_.LocalEndpoint(); }
    RoomCounters Counters() const;   // a snapshot, from any thread
    void Tick();                     // expiry without traffic, from any thread
    void Stop();                     // joins the receive thread; idempotent

private:
    RoomServer(UdpSocket socket, WireKeys keys, const RoomServiceConfig& config, RoomService::Log log,
               std::unique_ptr<SharedTables> tables);
    void OnDatagram(std::span<const char> datagram, const Endpoint& from);
    void Deliver(std::string_view message);
    void SendReplies(bool idle);
    double Now() const;

    UdpSocket socket_;
    std::unique_ptr<SharedTables> tables_;   // used by service_ under mutex_
    mutable std::mutex mutex_;       // guards service_ and tables_
    RoomService service_;
    std::vector<Outgoing> out_;      // receive thread only: the replies of one batch
    std::vector<DatagramOut> sending_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::unique_ptr<ChannelListener> listener_;   // stopped before anything above goes
    std::unique_ptr<ReceiveLoop> loop_;           // last: stopped first
};

}  // namespace ts
