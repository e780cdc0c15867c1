#pragma once
// What the room service answers: a three-character code and an optional body, without envelope.
// Parsers for the bodies the client reads, builders for the service that writes them.
#include "platform/net/endpoint.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

namespace reply_code {
inline constexpr std::string_view kNothing = "000";
inline constexpr std::string_view kRefused = "-99";        // this source is over its rate
inline constexpr std::string_view kBadRequest = "-98";     // bad tag or malformed payload
inline constexpr std::string_view kQueued = "001";         // the search is queued
inline constexpr std::string_view kSearching = "002";      // the search goes on
inline constexpr std::string_view kMatchFound = "003";     // host&own&seed&list|
inline constexpr std::string_view kMatchFoundDirect = "004";   // the same, peers talk to each other directly
inline constexpr std::string_view kRoomAsk = "100";        // the client answers "101A"
inline constexpr std::string_view kRoomCreated = "102";    // id,address,port
inline constexpr std::string_view kRoomFull = "103";       // no room can be created
inline constexpr std::string_view kRoomFound = "110";      // owner endpoint text
inline constexpr std::string_view kRoomNotFound = "111";
inline constexpr std::string_view kGreetPeer = "112";      // endpoint text of a phone to greet
}  // namespace reply_code

inline constexpr size_t kMaxMatchPeers = 16;      // far above a duel; bounds what a reply can make us keep
inline constexpr size_t kMaxSeedLength = 64;
inline constexpr size_t kMaxRoomIdLength = 32;

struct ServiceReply {
    std::string_view code;   // three characters
    std::string_view body;   // may be empty
};
std::optional<ServiceReply> SplitServiceReply(std::string_view text);   // nullopt under 3 characters

// "003"/"004": host index & own index & seed & endpoint texts each followed by "|". Both
// indices count in the list and must fall inside it.
struct MatchFound {
    int hostIndex = 0;
    int myIndex = 0;
    std::string seed;
    std::vector<Endpoint> peers;
    friend bool operator==(const MatchFound&, const MatchFound&) = default;
};
std::optional<MatchFound> ParseMatchFound(std::string_view body);
std::string BuildMatchFound(std::string_view code, const MatchFound& match);   // code + body

// "102": room id "," address "," port.
struct RoomCreated {
    std::string roomId;
    Endpoint owner;
    friend bool operator==(const RoomCreated&, const RoomCreated&) = default;
};
std::optional<RoomCreated> ParseRoomCreated(std::string_view body);
std::string BuildRoomCreated(const RoomCreated& room);

// "110" and "112": one endpoint text.
std::optional<Endpoint> ParseEndpointReply(std::string_view body);
std::string BuildEndpointReply(std::string_view code, const Endpoint& endpoint);

// A seed text: 1..kMaxSeedLength characters of letters, digits, '.', '-' and '_'.
bool IsSeedText(std::string_view seed);
// A room id as the service hands them out and a client may type it: letters, digits and '.',
// 1..kMaxRoomIdLength characters.
bool IsRoomIdText(std::string_view id);

}  // namespace ts
