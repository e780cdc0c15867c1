#pragma once
// "HOST[:PORT]" of a room service, as --rooms and the "P2PRoomService" setting give it.
#include <optional>
#include <string>
#include <string_view>

namespace ts {

struct ServiceAddress {
    std::string host;   // a DNS name or dotted IPv4 address
    int port = 0;       // 0: the build's service port
};

// nullopt for an empty or overlong host, characters no host name holds, or a port outside 1..65535.
std::optional<ServiceAddress> ParseServiceAddress(std::string_view text);

}  // namespace ts
