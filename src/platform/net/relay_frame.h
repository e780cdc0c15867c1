#pragma once
// How a page's datagrams travel over the room service's WebSocket door: each binary message is
// a six-byte address (IPv4 address, then port, both big-endian) and one datagram. From the page
// the address says where the datagram goes, towards the page where it came from; 0.0.0.0:0 is
// the room service. Both ends (the page's network, the service's relay) use this.
#include "platform/net/endpoint.h"

#include <cstddef>
#include <cstdint>

namespace ts {

inline constexpr size_t kRelayHeader = 6;
inline constexpr size_t kMaxRelayMessage = kRelayHeader + kMaxDatagram;

inline void WriteRelayHeader(const Endpoint& e, char* out) {
    out[0] = static_cast<char>(e.address >> 24);
    out[1] = static_cast<char>(e.address >> 16);
    out[2] = static_cast<char>(e.address >> 8);
    out[3] = static_cast<char>(e.address);
    out[4] = static_cast<char>(e.port >> 8);
    out[5] = static_cast<char>(e.port);
}

inline Endpoint ReadRelayHeader(const char* in) {
    const auto b = [in](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(in[i])); };
    return Endpoint{(b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3), static_cast<uint16_t>((b(4) << 8) | b(5))};
}

}  // namespace ts
