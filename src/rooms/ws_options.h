#pragma once
// The flags of the WebSocket door of tapsphere-rooms (--ws and what goes with it).
#include "platform/net/endpoint.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ts {

inline constexpr int kMaxWsConnections = 100000;
inline constexpr int kMaxWsIdleSeconds = 3600;

struct WsOptions {
    std::optional<Endpoint> listen;      // --ws ADDR:PORT; none: no door for pages
    std::vector<std::string> origins;    // --ws-origin ORIGIN, repeatable
    std::string tlsCert, tlsKey;         // --tls-cert FILE --tls-key FILE
    int perAddress = 0;                  // --ws-per-address N (0: default)
    int idleSeconds = 0;                 // --ws-idle SECONDS (0: default)
};

// Takes flag (and its value through `value`) when it is one of ours: true, with ok false for a
// bad or missing value; false when the flag is not ours.
bool ParseWsFlag(const std::string& flag, const std::function<std::optional<std::string>()>& value, WsOptions& o,
                 bool& ok);
// Cross-flag checks after every flag is read; empty when fine.
std::string CheckWsOptions(const WsOptions& o);
extern const char* const kWsUsage;
extern const char* const kWsHelp;

}  // namespace ts
