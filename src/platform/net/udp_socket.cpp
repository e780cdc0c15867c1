// One owned IPv4 UDP socket.
#include "platform/net/udp_socket.h"

#include "platform/net/network.h"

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

// Wraps one IPv4 UDP descriptor: bound once, then read and written singly or in batches, and
// closed by the object that holds it. Endpoint keeps address and port in host byte order, so
// everything sent or bound passes through the conversion here, and received addresses are turned
// back with ntohl and ntohs. Sends and reads never wait for the network, because the descriptor is
// non-blocking, and calls interrupted by a signal are repeated. Both receive paths drop datagrams
// that do not fit and count them in one shared counter.
sockaddr_in ToSockaddr(const Endpoint& e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(e.address);
    a.sin_port = htons(e.port);
    return a;
}

// Takes the errno value as an argument. Anything not listed falls back to the system's own text.
std::string Reason(int err) {
    if (err == EADDRINUSE) return std::string(kAddressInUse);
    if (err == EADDRNOTAVAIL) return "address not available on this machine";
    if (err == EACCES) return "permission denied";
    return std::strerror(err);
}

}  // namespace

std::optional<UdpSocket> UdpSocket::Bind(const Endpoint& local, std::string& error, bool reusePort) {
    // Non-blocking: every read follows a poll(), so a spurious wake-up never parks the thread.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        error = "cannot create a UDP socket: " + Reason(errno);
        return std::nullopt;
    }
    // From here the object owns fd, so each early return below also closes it.
    UdpSocket socket(fd);
    const int on = 1;
    // The option has to be set before bind, since it decides whether the bind may share the port.
    if (reusePort && ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) {
        error = "cannot share a UDP port: " + Reason(errno);
        return std::nullopt;
    }
    const sockaddr_in a = ToSockaddr(local);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        error = "cannot bind " + FormatIPv4(local.address) + ":" + std::to_string(local.port) + ": " + Reason(errno);
        return std::nullopt;
    }
    // The move into the optional leaves -1 in the local object, so its destructor does not close
    // the descriptor just handed out.
    return socket;
}

// A moved-from socket holds -1, which the destructor and the move assignment take as nothing to
// close. The drop count goes along to the new object.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), oversizeDropped_(other.oversizeDropped_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this check a self-move would close the descriptor and then keep its number.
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
    // A failed query gives a default Endpoint.
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return {};
    return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

bool UdpSocket::SendTo(const Endpoint& to, std::span<const char> datagram) const {
    // Refused before any system call: a datagram of exactly kMaxDatagram bytes still goes, one
    // byte more does not.
    if (datagram.size() > kMaxDatagram || to.port == 0) return false;
    const sockaddr_in a = ToSockaddr(to);
    for (;;) {
        const ssize_t n = ::sendto(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&a), sizeof a);
        if (n >= 0) return static_cast<size_t>(n) == datagram.size();
        // Only an interrupted call is repeated. A full send buffer also ends here as false, so the
        // caller decides whether to try again.
        if (errno != EINTR) return false;
    }
}

std::optional<size_t> UdpSocket::ReceiveFrom(std::span<char> buffer, Endpoint& from) {
    // The smaller of the caller's buffer and kMaxDatagram is both the read limit and the mark for
    // oversize.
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
        // With room for 100 bytes and a datagram of 150, the call stores 100 but returns 150, so
        // the datagram is counted and the next one is read. An exact fit of 100 is kept.
        if (static_cast<size_t>(n) > room) {
            ++oversizeDropped_;
            continue;
        }
        if (len < sizeof a || a.sin_family != AF_INET) continue;
        from = {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
        return static_cast<size_t>(n);
    }
}

// Reads up to 64 datagrams straight into the caller's slots, then closes the gaps left by dropped
// ones, so the valid results are slots 0 up to the returned count. Slots after that may hold
// leftover bytes.
size_t UdpSocket::ReceiveMany(std::span<ReceivedDatagram> into) {
    constexpr size_t kBatch = 64;
    mmsghdr messages[kBatch];
    iovec vectors[kBatch];
    sockaddr_in senders[kBatch];
    const size_t count = into.size() < kBatch ? into.size() : kBatch;
    for (size_t i = 0; i < count; ++i) {
        vectors[i] = {into[i].bytes, kMaxDatagram};
        messages[i] = {};
        // The headers only point at the local arrays and the caller's slots, so all of them must
        // stay in place until recvmmsg returns.
        messages[i].msg_hdr.msg_name = &senders[i];
        messages[i].msg_hdr.msg_namelen = sizeof senders[i];
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    int n;
    do {
        n = ::recvmmsg(fd_, messages, static_cast<unsigned>(count), MSG_DONTWAIT, nullptr);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return 0;
    size_t kept = 0;
    for (int i = 0; i < n; ++i) {
        const msghdr& h = messages[i].msg_hdr;
        // MSG_TRUNC was not passed in, so msg_len is the stored length here, and only this flag
        // tells that a datagram was cut.
        if (h.msg_flags & MSG_TRUNC) {   // longer than any datagram of ours: dropped
            ++oversizeDropped_;
            continue;
        }
        if (h.msg_namelen < sizeof(sockaddr_in) || senders[i].sin_family != AF_INET) continue;
        // If slot 1 of 0, 1, 2 was dropped, slot 2 is copied into slot 1 and 2 is returned. The
        // target always lies below i, so no unread slot is overwritten and the two never overlap.
        if (kept != static_cast<size_t>(i))
            std::memcpy(into[kept].bytes, into[static_cast<size_t>(i)].bytes, messages[i].msg_len);
        into[kept].size = messages[i].msg_len;
        into[kept].from = {ntohl(senders[i].sin_addr.s_addr), ntohs(senders[i].sin_port)};
        ++kept;
    }
    return kept;
}

size_t UdpSocket::SendMany(std::span<const DatagramOut> datagrams) const {
    constexpr size_t kBatch = 64;
    size_t sent = 0;
    while (sent < datagrams.size()) {
        mmsghdr messages[kBatch];
        iovec vectors[kBatch];
        sockaddr_in targets[kBatch];
        size_t count = 0;
        // Each round starts at the first datagram not yet handled. Of 100, the first round offers
        // 64; if the system takes 10, the next starts at index 10.
        for (size_t i = sent; i < datagrams.size() && count < kBatch; ++i) {
            const DatagramOut& d = datagrams[i];
            targets[count] = ToSockaddr(d.to);
            // iovec has no const form; sending only reads the bytes.
            vectors[count] = {const_cast<char*>(d.bytes.data()), d.bytes.size()};
            messages[count] = {};
            messages[count].msg_hdr.msg_name = &targets[count];
            messages[count].msg_hdr.msg_namelen = sizeof targets[count];
            messages[count].msg_hdr.msg_iov = &vectors[count];
            messages[count].msg_hdr.msg_iovlen = 1;
            ++count;
        }
        // An error is returned only when the first message of the batch fails. If a later one
        // fails, the call returns the number sent before it.
        const int n = ::sendmmsg(fd_, messages, static_cast<unsigned>(count), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ++sent;   // this one cannot go (e.g. port 0, too long): skip it, try the rest
            continue;
        }
        sent += static_cast<size_t>(n);
    }
    return sent;
}

}  // namespace ts
