/*
 * Turns the WebSocket flags of a command line into a WsOptions and checks that they fit together.
 * Flags may come in any order, so what one needs of another is tested in CheckWsOptions, on the
 * finished options.
 */
#include "rooms/ws_options.h"

#include "rooms/rooms_options.h"
#include "twoplayer/wire/wire_numbers.h"

namespace ts {
namespace {

constexpr size_t kMaxOriginLength = 256;

// An origin as a browser sends it: scheme "://" host [":" port], nothing else.
bool IsOriginText(const std::string& o) {
    if (o.empty() || o.size() > kMaxOriginLength) return false;
    if (!o.starts_with("http://") && !o.starts_with("https://")) return false;
    // Where char is signed, bytes from 0x80 up are negative and are refused here too.
    for (const char c : o)
        if (c <= ' ' || c == 0x7F) return false;
    return o.find('/', o.find("://") + 3) == std::string::npos;
}

}  // namespace

// The result says whether the flag is one of these; ok says whether its value was good, and stays
// untouched for another flag. value is called only once a name has matched. A refused value leaves
// o as it was.
bool ParseWsFlag(const std::string& flag, const std::function<std::optional<std::string>()>& value, WsOptions& o,
                 bool& ok) {
    std::optional<std::string> v;
    if (flag == "--ws") {
        const auto at = (v = value()) ? ParseListenAddress(*v) : std::nullopt;
        ok = at.has_value();
        if (ok) o.listen = *at;
    } else if (flag == "--ws-origin") {
        ok = (v = value()) && IsOriginText(*v);
        if (ok) o.origins.push_back(*v);
    } else if (flag == "--tls-cert" || flag == "--tls-key") {
        ok = (v = value()) && !v->empty();
        if (ok) (flag == "--tls-cert" ? o.tlsCert : o.tlsKey) = *v;
    } else if (flag == "--ws-per-address") {
        // The lower bound of 1 refuses 0, so CheckWsOptions can take a number above 0 as given.
        const auto n = (v = value()) ? ParseInt(*v, 1, kMaxWsConnections) : std::nullopt;
        ok = n.has_value();
        if (ok) o.perAddress = *n;
    } else if (flag == "--ws-idle") {
        const auto n = (v = value()) ? ParseInt(*v, 1, kMaxWsIdleSeconds) : std::nullopt;
        ok = n.has_value();
        if (ok) o.idleSeconds = *n;
    } else {
        return false;
    }
    return true;
}

std::string CheckWsOptions(const WsOptions& o) {
    // True when exactly one of the two is set.
    if (o.tlsCert.empty() != o.tlsKey.empty()) return "--tls-cert and --tls-key go together";
    const bool extra = !o.origins.empty() || !o.tlsCert.empty() || o.perAddress > 0 || o.idleSeconds > 0;
    if (extra && !o.listen) return "--ws-origin, --tls-cert, --tls-key, --ws-per-address and --ws-idle need --ws";
    return {};
}

const char* const kWsUsage =
    "[--ws ADDR:PORT [--ws-origin ORIGIN]... [--tls-cert FILE --tls-key FILE] [--ws-per-address N] [--ws-idle SECONDS]]";
const char* const kWsHelp =
    "  --ws ADDR:PORT       also answer pages (WebSocket) there and relay their play\n"
    "  --ws-origin ORIGIN   a page from this origin (http://host:port) may connect from another\n"
    "                       machine; pages on this machine may come from any (repeatable)\n"
    "  --tls-cert FILE, --tls-key FILE  serve wss:// with this certificate chain and key (PEM)\n"
    "  --ws-per-address N   page connections open at once from one address (default 64)\n"
    "  --ws-idle SECONDS    close a page that sends nothing this long (default 60)\n";

}  // namespace ts
