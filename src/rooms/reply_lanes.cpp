/*
 * Spreads outgoing datagrams over worker threads by a hash of their destination. Send moves each
 * one into its lane's queue under that lane's mutex; Run, one thread per lane, swaps the whole
 * queue out and sends it with the mutex released, so callers can queue more meanwhile.
 */
#include "rooms/reply_lanes.h"

#include <algorithm>

namespace ts {

ReplyLanes::ReplyLanes(const UdpSocket& socket, int lanes) : socket_(socket) {
    for (int i = 0; i < std::max(lanes, 1); ++i) lanes_.push_back(std::make_unique<Lane>());
    for (const auto& lane : lanes_) {
        Lane* l = lane.get();
        l->thread = std::thread([this, l] { Run(*l); });
    }
}

// Lanes end one after another, and Run returns only on an empty queue, so this blocks until what
// was queued has been passed to the socket.
ReplyLanes::~ReplyLanes() {
    for (const auto& lane : lanes_) {
        {
            std::lock_guard lock(lane->mutex);
            lane->stopping = true;
        }
        lane->wake.notify_one();
        lane->thread.join();
    }
}

size_t ReplyLanes::LaneOf(const Endpoint& to) const {
    // Address and port fill the low 48 bits; multiplying carries their differences upward, hence
    // the index from the high half.
    const uint64_t key = (static_cast<uint64_t>(to.address) << 16 | to.port) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(key >> 32) % lanes_.size();
}

void ReplyLanes::Send(std::vector<Outgoing>& out) {
    for (size_t i = 0; i < lanes_.size() && !out.empty(); ++i) {
        Lane& lane = *lanes_[i];
        bool any = false;
        {
            std::lock_guard lock(lane.mutex);
            for (Outgoing& o : out)
                if (o.to.port != 0 && LaneOf(o.to) == i) {
                    lane.queued.push_back(std::move(o));
                    o.to.port = 0;   // handed over (a datagram to port 0 never goes anyway)
                    any = true;
                }
        }
        if (any) lane.wake.notify_one();
    }
    out.clear();
}

void ReplyLanes::Run(Lane& lane) {
    std::vector<Outgoing> taken;
    std::vector<DatagramOut> sending;
    std::unique_lock lock(lane.mutex);
    for (;;) {
        lane.wake.wait(lock, [&] { return lane.stopping || !lane.queued.empty(); });
        if (lane.queued.empty()) return;   // stopping, and everything handed over has gone
        // taken is empty here, so the lane gets an empty queue back.
        std::swap(taken, lane.queued);
        lock.unlock();
        sending.clear();
        for (const Outgoing& o : taken) sending.push_back({o.to, o.text});
        socket_.SendMany(sending);
        taken.clear();
        lock.lock();
    }
}

}  // namespace ts
