// The system's answers to the two address questions of two-player play.
#include "platform/net/name_lookup.h"

#include "platform/net/endpoint.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace ts {

std::optional<uint32_t> ResolveIPv4(const std::string& host) {
    if (host.empty() || host.size() > 253) return std::nullopt;   // longer than any DNS name
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the system from listing the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    std::optional<uint32_t> address;
    // The loop stops at the first usable entry, and the address is copied out before the list is
    // freed.
    for (const addrinfo* p = found; p && !address; p = p->ai_next) {
        if (p->ai_family == AF_INET && p->ai_addrlen >= sizeof(sockaddr_in))
            address = ntohl(reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
    }
    ::freeaddrinfo(found);
    return address;
}

// Loopback is the answer both when the list cannot be read and when no interface qualifies, so
// callers get no separate sign of failure.
uint32_t OwnIPv4Address() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return kLoopbackAddress;
    uint32_t address = kLoopbackAddress;
    for (const ifaddrs* p = list; p; p = p->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET) continue;
        if (!(p->ifa_flags & IFF_UP) || (p->ifa_flags & IFF_LOOPBACK)) continue;
        // The system holds the address in network byte order; Endpoint and FormatIPv4 work in host
        // order.
        address = ntohl(reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr);
        break;
    }
    ::freeifaddrs(list);
    return address;
}

}  // namespace ts
