#pragma once
// An IPv4 address and UDP port, and the dotted text of an address ("10.0.0.7").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ts {

struct Endpoint {
    uint32_t address = 0;   // host byte order: 10.0.0.7 is 0x0A000007
    uint16_t port = 0;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// No copy of this game sends more; a longer datagram is dropped on arrival.
inline constexpr size_t kMaxDatagram = 1024;

inline constexpr uint32_t kLoopbackAddress = 0x7F000001u;   // 127.0.0.1

// Exactly four decimal parts of 0..255 without signs, spaces or leading zeros beyond a lone 0.
std::optional<uint32_t> ParseIPv4(std::string_view dotted);
std::string FormatIPv4(uint32_t address);
// Writes the dotted text into out (at least 16 bytes); returns its length.
size_t FormatIPv4(uint32_t address, char* out);

}  // namespace ts
