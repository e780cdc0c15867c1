#pragma once
// The receive thread of a UDP socket: it waits on the socket and on a wake-up descriptor, hands
// each datagram to a handler, and stops promptly when asked, without closing anything under it.
#include "platform/net/udp_socket.h"

#include <functional>
#include <span>
#include <thread>

namespace ts {

class ReceiveLoop {
public:
    // Called on the receive thread for each datagram of at most kMaxDatagram bytes. An
    // exception it throws is swallowed there: nothing crosses the thread.
    using Handler = std::function<void(std::span<const char> datagram, const Endpoint& from)>;

    // Called on the receive thread after each batch of datagrams read in one system call, so a
    // server can send its replies together.
    using BatchEnd = std::function<void()>;

    // Called on the receive thread when the socket has nothing more waiting, just before the
    // thread waits again, so a server can finish what it left pending for the next batch.
    using Idle = std::function<void()>;

    // Called on the receive thread with every batch read in one system call, for a server that
    // takes a lock once per batch rather than once per datagram. What it throws is swallowed
    // there too, and the rest of that batch with it.
    using BatchHandler = std::function<void(std::span<const ReceivedDatagram> batch)>;

    // Starts the thread. The socket must outlive the loop (Stop, or destroy the loop, first).
    ReceiveLoop(UdpSocket& socket, Handler handler, BatchEnd batchEnd = {}, Idle idle = {});
    ReceiveLoop(UdpSocket& socket, BatchHandler batch, Idle idle = {});
    ~ReceiveLoop();
    ReceiveLoop(const ReceiveLoop&) = delete;
    ReceiveLoop& operator=(const ReceiveLoop&) = delete;

    // Wakes the thread and joins it; the handler is not called afterwards. Idempotent; must not
    // be called from the handler itself.
    void Stop();
    bool Running() const { return thread_.joinable(); }

private:
    void Run();
    void Take(std::span<const ReceivedDatagram> batch);

    UdpSocket& socket_;
    Handler handler_;
    BatchEnd batchEnd_;
    BatchHandler batch_;
    Idle idle_;
    int wakeFd_ = -1;   // an eventfd: a write makes poll() return
    std::thread thread_;
};

}  // namespace ts
