/*
 * Converts an endpoint to its wire text and back; parsing splits at the comma and succeeds only
 * when both halves are valid.
 */
#include "twoplayer/wire/endpoint_text.h"

#include "twoplayer/wire/wire_fields.h"
#include "twoplayer/wire/wire_numbers.h"

namespace ts {

std::optional<int> ParsePort(std::string_view text) {
    if (text.empty() || text[0] == '-') return std::nullopt;
    return ParseInt(text, 1, 65535);
}

std::optional<Endpoint> ParseEndpointText(std::string_view text) {
    const auto fields = SplitExactly<2>(text, ',');
    if (!fields) return std::nullopt;
    const auto address = ParseIPv4((*fields)[0]);
    const auto port = ParsePort((*fields)[1]);
    if (!address || !port) return std::nullopt;
    // ParsePort has capped the value at 65535, so the cast to 16 bits loses nothing.
    return Endpoint{*address, static_cast<uint16_t>(*port)};
}

void AppendEndpointText(std::string& out, const Endpoint& endpoint) {
    char dotted[16];
    out.append(dotted, FormatIPv4(endpoint.address, dotted));
    out.push_back(',');
    AppendInt(out, endpoint.port);
}

std::string FormatEndpointText(const Endpoint& endpoint) {
    std::string out;
    AppendEndpointText(out, endpoint);
    return out;
}

}  // namespace ts
