#include "platform/net/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace ts {
namespace {

sockaddr_in ToSockaddr(const Endpoint& e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(e.address);
    a.sin_port = htons(e.port);
    return a;
}

std::string Reason(int err) {
    if (err == EADDRINUSE) return "address in use";
    if (err == EADDRNOTAVAIL) return "address not available on this machine";
    if (err == EACCES) return "permission denied";
    return std::strerror(err);
}

}  // namespace

std::optional<UdpSocket> UdpSocket::Bind(const Endpoint& local, std::string& error) {
    // Non-blocking: every read follows a poll(), so a spurious wake-up never parks the thread.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        error = "cannot create a UDP socket: " + Reason(errno);
        return std::nullopt;
    }
    UdpSocket socket(fd);
    const sockaddr_in a = ToSockaddr(local);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        error = "cannot bind " + FormatIPv4(local.address) + ":" + std::to_string(local.port) + ": " + Reason(errno);
        return std::nullopt;
    }
    return socket;
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), oversizeDropped_(other.oversizeDropped_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        oversizeDropped_ = other.oversizeDropped_;
    }
    return *this;
}

UdpSocket::~UdpSocket() {
    if (fd_ >= 0) ::close(fd_);
}

Endpoint UdpSocket::LocalEndpoint() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return {};
    return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

bool UdpSocket::SendTo(const Endpoint& to, std::span<const char> datagram) const {
    if (datagram.size() > kMaxDatagram || to.port == 0) return false;
    const sockaddr_in a = ToSockaddr(to);
    for (;;) {
        const ssize_t n = ::sendto(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&a), sizeof a);
        if (n >= 0) return static_cast<size_t>(n) == datagram.size();
        if (errno != EINTR) return false;
    }
}

std::optional<size_t> UdpSocket::ReceiveFrom(std::span<char> buffer, Endpoint& from) {
    const size_t room = buffer.size() < kMaxDatagram ? buffer.size() : kMaxDatagram;
    for (;;) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        // MSG_TRUNC reports the datagram's real length, so one cut short is recognised and dropped.
        const ssize_t n = ::recvfrom(fd_, buffer.data(), room, MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;   // EAGAIN: nothing waiting; anything else: nothing usable
        }
        if (static_cast<size_t>(n) > room) {
            ++oversizeDropped_;
            continue;
        }
        if (len < sizeof a || a.sin_family != AF_INET) continue;
        from = {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
        return static_cast<size_t>(n);
    }
}

}  // namespace ts
