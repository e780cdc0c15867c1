/*
 * Checks and takes apart the bodies of the room service's answers, and writes the same texts for
 * the service side. A received text goes through SplitServiceReply first; its code tells the
 * caller which parser gets the body. A parser refuses the whole body when one field is bad, so a
 * half-filled result never leaves it. The builders check nothing: a seed or room id has to satisfy
 * IsSeedText or IsRoomIdText already, or the text will not parse back.
 */
#include "twoplayer/wire/service_reply.h"

#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/wire_fields.h"
#include "twoplayer/wire/wire_numbers.h"

namespace ts {
namespace {

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool IsSeedText(std::string_view seed) {
    // The allowed characters leave out '&' and '|', so a seed cannot shift the fields of a match
    // reply.
    if (seed.empty() || seed.size() > kMaxSeedLength) return false;
    for (char c : seed)
        if (!IsAlnum(c) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

bool IsRoomIdText(std::string_view id) {
    if (id.empty() || id.size() > kMaxRoomIdLength) return false;
    for (char c : id)
        if (!IsAlnum(c) && c != '.') return false;
    return true;
}

std::optional<ServiceReply> SplitServiceReply(std::string_view text) {
    // Exactly three characters give an empty body. Both parts are views, so text must outlive the
    // reply.
    if (text.size() < 3) return std::nullopt;
    return ServiceReply{text.substr(0, 3), text.substr(3)};
}

std::optional<MatchFound> ParseMatchFound(std::string_view body) {
    const auto fields = SplitExactly<4>(body, '&');
    if (!fields) return std::nullopt;
    // The indices come before the list, so they are first held to 0..15 and compared with the real
    // number of peers below.
    const int maxIndex = static_cast<int>(kMaxMatchPeers) - 1;
    const auto host = ParseInt((*fields)[0], 0, maxIndex);
    const auto me = ParseInt((*fields)[1], 0, maxIndex);
    if (!host || !me || !IsSeedText((*fields)[2])) return std::nullopt;
    MatchFound match{*host, *me, std::string((*fields)[2]), {}};
    // A bad entry stops the walk with earlier peers already stored in match, which is dropped when
    // listed is false.
    const bool listed = ForEachTerminated((*fields)[3], '|', kMaxMatchPeers, [&](std::string_view entry) {
        const auto endpoint = ParseEndpointText(entry);
        if (endpoint) match.peers.push_back(*endpoint);
        return endpoint.has_value();
    });
    // With two endpoints listed, index 1 is accepted and index 2 refused.
    const auto count = static_cast<int>(match.peers.size());
    if (!listed || match.hostIndex >= count || match.myIndex >= count) return std::nullopt;
    return match;
}

std::string BuildMatchFound(std::string_view code, const MatchFound& match) {
    std::string out(code);
    AppendInt(out, match.hostIndex);
    out.push_back('&');
    AppendInt(out, match.myIndex);
    out.push_back('&');
    out.append(match.seed).push_back('&');
    // The last endpoint gets its '|' too, because ForEachTerminated refuses a list that does not
    // end in one.
    for (const Endpoint& peer : match.peers) {
        AppendEndpointText(out, peer);
        out.push_back('|');
    }
    return out;
}

std::optional<RoomCreated> ParseRoomCreated(std::string_view body) {
    const auto fields = SplitExactly<3>(body, ',');
    if (!fields || !IsRoomIdText((*fields)[0])) return std::nullopt;
    const auto address = ParseIPv4((*fields)[1]);
    const auto port = ParsePort((*fields)[2]);
    if (!address || !port) return std::nullopt;
    return RoomCreated{std::string((*fields)[0]), {*address, static_cast<uint16_t>(*port)}};
}

std::string BuildRoomCreated(const RoomCreated& room) {
    std::string out(reply_code::kRoomCreated);
    out.append(room.roomId).push_back(',');
    // ParseRoomCreated splits at commas, so reading this back relies on the endpoint text being
    // address, comma, port.
    AppendEndpointText(out, room.owner);
    return out;
}

std::optional<Endpoint> ParseEndpointReply(std::string_view body) { return ParseEndpointText(body); }

std::string BuildEndpointReply(std::string_view code, const Endpoint& endpoint) {
    std::string out(code);
    AppendEndpointText(out, endpoint);
    return out;
}

}  // namespace ts
