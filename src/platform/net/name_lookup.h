#pragma once
// The two address questions the two-player mode asks the system. Both may block (DNS can take
// seconds): call them off the frame's thread.
#include <cstdint>
#include <optional>
#include <string>

namespace ts {

// The first IPv4 address of host (a name or dotted text); nullopt when it does not resolve.
std::optional<uint32_t> ResolveIPv4(const std::string& host);
// The address of the first non-loopback interface that is up, else 127.0.0.1.
uint32_t OwnIPv4Address();

}  // namespace ts
