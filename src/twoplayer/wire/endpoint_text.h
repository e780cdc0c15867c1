#pragma once
// Endpoint text of the two-player wire: the dotted IPv4 address, a comma, the decimal port
// ("10.0.0.7,12128"). Peer lists, room replies and greetings all carry it.
#include "platform/net/endpoint.h"

#include <optional>
#include <string>
#include <string_view>

namespace ts {

std::optional<int> ParsePort(std::string_view text);          // decimal 1..65535
std::optional<Endpoint> ParseEndpointText(std::string_view text);   // exactly "a.b.c.d,port"
std::string FormatEndpointText(const Endpoint& endpoint);
void AppendEndpointText(std::string& out, const Endpoint& endpoint);

}  // namespace ts
