#pragma once
// The network as the two-player client sees it: one bound UDP socket with a receive thread, and
// the two address questions. UdpNetwork is the real one, RecordingNetwork the one tests script.
#include "platform/net/endpoint.h"
#include "platform/net/receive_loop.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ts {

// Ends the reason Open gives when another socket holds the port: that may last only a moment.
inline constexpr std::string_view kAddressInUse = "address in use";
inline bool PortWasBusy(std::string_view reason) {
    return reason.size() >= kAddressInUse.size() && reason.substr(reason.size() - kAddressInUse.size()) == kAddressInUse;
}

class Network {
public:
    using Handler = ReceiveLoop::Handler;   // runs on the receive thread
    virtual ~Network() = default;

    virtual std::optional<uint32_t> Resolve(const std::string& host) = 0;   // DNS; blocks: never on the frame thread
    virtual uint32_t OwnAddress() = 0;                                        // first non-loopback interface up, else 127.0.0.1
    virtual bool Open(const Endpoint& local, Handler onDatagram, std::string& error) = 0;   // bind, start receiving; false + reason
    virtual std::optional<Endpoint> LocalEndpoint() const = 0;               // bound endpoint (the real port when 0 was asked)
    virtual bool Send(const Endpoint& to, std::span<const char> datagram) = 0;   // one datagram now; false when not sent
    virtual void Close() = 0;                                                 // receive thread stopped and joined, then socket closed
    virtual bool IsOpen() const = 0;
    // Resolve and OwnAddress never wait here: they answer at once (nullopt or 0 until they know),
    // so the frame thread may ask them again each frame instead of starting a worker. A browser
    // has no worker threads.
    virtual bool AnswersAtOnce() const { return false; }
};

}  // namespace ts
