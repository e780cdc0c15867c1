#pragma once
// The answers of the shared tables, sent on several threads: sending a datagram costs several
// times what reading or answering it does, so one thread sending a whole batch's answers held
// the round trips back. Every phone is always sent on the same lane, so its answers keep the
// order they were given in.
#include "platform/net/udp_socket.h"
#include "rooms/room_service.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ts {

class ReplyLanes {
public:
    // A thread per lane, so the caller goes back to its own work at once. The socket must
    // outlive them.
    ReplyLanes(const UdpSocket& socket, int lanes);
    ~ReplyLanes();
    ReplyLanes(const ReplyLanes&) = delete;
    ReplyLanes& operator=(const ReplyLanes&) = delete;

    // Hands them all to their lanes (out is left empty); what was handed over before goes first.
    void Send(std::vector<Outgoing>& out);

private:
    struct Lane {
        std::mutex mutex;
        std::condition_variable wake;
        std::vector<Outgoing> queued;   // guarded by mutex
        bool stopping = false;          // guarded by mutex
        std::thread thread;
    };
    void Run(Lane& lane);
    size_t LaneOf(const Endpoint& to) const;

    const UdpSocket& socket_;
    std::vector<std::unique_ptr<Lane>> lanes_;
};

}  // namespace ts
