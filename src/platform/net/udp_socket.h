#pragma once
// One IPv4 UDP socket, owned: bound at creation, closed at destruction, never shared by copy.
#include "platform/net/endpoint.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace ts {

// One received datagram, for batch reads.
struct ReceivedDatagram {
    char bytes[kMaxDatagram];
    size_t size = 0;
    Endpoint from;
};

// One datagram to send, for batch writes; the bytes stay the caller's.
struct DatagramOut {
    Endpoint to;
    std::span<const char> bytes;
};

class UdpSocket {
public:
    // Binds to local (port 0: the system picks one). nullopt and a one-line reason in error
    // ("address in use", ...) when the socket cannot be made or bound.
    static std::optional<UdpSocket> Bind(const Endpoint& local, std::string& error);

    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    ~UdpSocket();

    int Descriptor() const { return fd_; }                                   // for poll()
    Endpoint LocalEndpoint() const;                                           // the real port when 0 was asked
    bool SendTo(const Endpoint& to, std::span<const char> datagram) const;   // false when not sent
    // The next waiting datagram into buffer (at least kMaxDatagram bytes) and its sender;
    // nullopt when none is waiting. Datagrams over kMaxDatagram bytes are skipped and counted.
    std::optional<size_t> ReceiveFrom(std::span<char> buffer, Endpoint& from);
    // As many waiting datagrams as fit into (one system call); 0 when none is waiting.
    size_t ReceiveMany(std::span<ReceivedDatagram> into);
    // Sends them in order, in as few system calls as the system allows; how many went out.
    size_t SendMany(std::span<const DatagramOut> datagrams) const;
    size_t OversizeDropped() const { return oversizeDropped_; }

private:
    explicit UdpSocket(int fd) : fd_(fd) {}
    int fd_ = -1;
    size_t oversizeDropped_ = 0;
};

}  // namespace ts
