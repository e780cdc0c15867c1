// The service reply handler's reading of hostile replies (a forged or garbled datagram from the
// service's address): a reply the client accepts holds only what it can use (a match of at most
// kMaxMatchPeers with both indices in its list and a seed text, a room id it could type, an
// endpoint), and what the service would write for that value reads back as the same value.
#include "check.h"
#include "text/utf8.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace ts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The receive thread drops these before the handler sees them, as the game does.
    if (text.size() < 3 || text.size() > kMaxDatagram || !IsValidUtf8(text)) return 0;
    const auto reply = SplitServiceReply(text);
    TS_FUZZ_CHECK(reply && reply->code.size() == 3, "a reply of three characters or more without its code");
    TS_FUZZ_CHECK(std::string(reply->code) + std::string(reply->body) == text, "the code and body are not the reply");
    namespace code = reply_code;
    if (reply->code == code::kMatchFound || reply->code == code::kMatchFoundDirect) {
        const auto match = ParseMatchFound(reply->body);
        if (!match) return 0;
        const int peers = static_cast<int>(match->peers.size());
        TS_FUZZ_CHECK(peers >= 1 && match->peers.size() <= kMaxMatchPeers, "a match with no peers or more than the bound");
        TS_FUZZ_CHECK(match->hostIndex >= 0 && match->hostIndex < peers && match->myIndex >= 0 && match->myIndex < peers,
                      "a match index outside its list");
        TS_FUZZ_CHECK(IsSeedText(match->seed), "a match seed that is no seed text");
        const std::string built = BuildMatchFound(reply->code, *match);
        const auto again = SplitServiceReply(built);
        TS_FUZZ_CHECK(again && again->code == reply->code, "a built match reply lost its code");
        TS_FUZZ_CHECK(ParseMatchFound(again->body) == match, "a match changed on the round trip");
    } else if (reply->code == code::kRoomCreated) {
        const auto room = ParseRoomCreated(reply->body);
        if (!room) return 0;
        TS_FUZZ_CHECK(IsRoomIdText(room->roomId), "a room id a player could not type");
        const std::string built = BuildRoomCreated(*room);
        const auto again = SplitServiceReply(built);
        TS_FUZZ_CHECK(again && again->code == code::kRoomCreated, "a built room reply lost its code");
        TS_FUZZ_CHECK(ParseRoomCreated(again->body) == room, "a created room changed on the round trip");
    } else if (reply->code == code::kRoomFound || reply->code == code::kGreetPeer) {
        const auto endpoint = ParseEndpointReply(reply->body);
        if (!endpoint) return 0;
        TS_FUZZ_CHECK(ParseEndpointText(FormatEndpointText(*endpoint)) == endpoint, "an endpoint text does not read back");
        const std::string built = BuildEndpointReply(reply->code, *endpoint);
        const auto again = SplitServiceReply(built);
        TS_FUZZ_CHECK(again && again->code == reply->code, "a built endpoint reply lost its code");
        TS_FUZZ_CHECK(ParseEndpointReply(again->body) == endpoint, "an endpoint changed on the round trip");
    }
    return 0;
}
