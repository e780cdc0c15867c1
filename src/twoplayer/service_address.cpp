/*
 * Splits a service address into host and optional port, refusing the whole text if either part
 * fails its check.
 */
#include "twoplayer/service_address.h"

#include "twoplayer/wire/endpoint_text.h"

namespace ts {
namespace {

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

std::optional<ServiceAddress> ParseServiceAddress(std::string_view text) {
    ServiceAddress out;
    // The last colon splits: "a:b:80" gives port 80 and host "a:b", which the character check then
    // refuses. Without a colon the whole text is the host.
    const size_t colon = text.rfind(':');
    std::string_view host = text.substr(0, colon);
    if (colon != std::string_view::npos) {
        const auto port = ParsePort(text.substr(colon + 1));
        if (!port) return std::nullopt;
        out.port = *port;
    }
    if (host.empty() || host.size() > 253 || host.front() == '-') return std::nullopt;
    for (const char c : host)
        if (!IsHostChar(c)) return std::nullopt;
    out.host = std::string(host);
    return out;
}

}  // namespace ts
