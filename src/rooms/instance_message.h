#pragma once
// What one room-service instance tells another through the other's Redis channel: a pairing for
// a searcher that talks to it ("match"), or a joiner its room owner should greet ("greet").
// Space-separated fields; the pairing scripts write the same form.
#include "platform/net/endpoint.h"
#include "rooms/shared_tables.h"

#include <optional>
#include <string>
#include <string_view>

namespace ts {

inline constexpr std::string_view kRedisKeyPrefix = "ts:rooms:";
inline constexpr size_t kMaxInstanceMessage = 512;

struct InstanceMessage {
    enum class Kind { Match, Greet };
    Kind kind = Kind::Match;
    Endpoint to;                 // the phone to tell, as its instance sees it
    SharedPairing pairing;       // Match
    Endpoint greet;              // Greet: the endpoint text the owner is sent in "112"
};

std::string InstanceChannel(int instance);   // "ts:rooms:instance:N"
// "match TO INDEX SEED EP0 EP1" or "greet TO ENDPOINT", endpoints as endpoint texts.
std::string FormatInstanceMessage(const InstanceMessage& message);
// nullopt for anything else: a channel is outside input like any other.
std::optional<InstanceMessage> ParseInstanceMessage(std::string_view text);

}  // namespace ts
