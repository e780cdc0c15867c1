// The room service's request handler on a hostile stream: forged and garbled datagrams mixed
// with correctly tagged requests from a few phones, on a clock the input moves. Properties:
// a datagram the service cannot verify changes nothing but the refusal counters (no pair, no
// room, no join, no searcher, no room in the tables) and gets at most one short refusal back;
// no endpoint is ever sent more bytes than it sent; the tables stay inside their limits; and
// every reply is one a client can read.
#include "check.h"
#include "input_reader.h"
#include "rooms/room_service.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace ts;

namespace {

const WireKeys kKeys("Abc123Xyz90", 0x7A5B3C1Du);

// Small limits, so that one input reaches every cap.
RoomServiceConfig Config() {
    RoomServiceConfig c;
    c.sources.burst = 6;
    c.sources.perSecond = 3;
    c.sources.coolDown = 2;
    c.sources.creditCap = 256;
    c.sources.maxAddresses = 4;
    c.sources.maxEndpoints = 6;
    c.sources.idleExpiry = 20;
    c.quickMatch.maxSearchers = 3;
    c.quickMatch.perAddress = 2;
    c.rooms.maxRooms = 2;
    c.rooms.perAddress = 1;
    c.rooms.maxPendingGreetings = 2;
    return c;
}

// Five addresses (one more than the table holds), two ports each.
Endpoint Source(uint8_t pick) {
    return Endpoint{0x0A000001u + (pick % 5u), static_cast<uint16_t>(12128 + (pick / 5u) % 2u)};
}

struct Key {
    uint32_t address;
    uint16_t port;
    bool operator<(const Key& o) const { return std::pair(address, port) < std::pair(o.address, o.port); }
};
Key KeyOf(const Endpoint& e) { return {e.address, e.port}; }

void CheckReply(const Outgoing& o, std::vector<std::string>& roomIds) {
    const auto reply = SplitServiceReply(o.text);
    TS_FUZZ_CHECK(reply.has_value(), "a reply without its code");
    namespace code = reply_code;
    if (reply->code == code::kMatchFound || reply->code == code::kMatchFoundDirect) {
        TS_FUZZ_CHECK(ParseMatchFound(reply->body).has_value(), "a match reply the client cannot read");
    } else if (reply->code == code::kRoomCreated) {
        const auto room = ParseRoomCreated(reply->body);
        TS_FUZZ_CHECK(room && IsRoomIdText(room->roomId), "a room reply the client cannot read");
        if (roomIds.size() < 8) roomIds.push_back(room->roomId);
    } else if (reply->code == code::kRoomFound || reply->code == code::kGreetPeer) {
        TS_FUZZ_CHECK(ParseEndpointReply(reply->body).has_value(), "an endpoint reply the client cannot read");
    }
}

// A tagged request the fuzzer shapes: mode, reported endpoint and one of the bodies a phone
// sends (or any body), with a nonce of the input's choosing.
std::string TaggedRequest(InputReader& in, const Endpoint& from, const std::vector<std::string>& roomIds) {
    const uint8_t what = in.Byte();
    std::string body;
    switch (what % 6) {
        case 0: body = request_body::kSearch; break;
        case 1: body = request_body::kSearchAck; break;
        case 2: body = request_body::kCreateRoom; break;
        case 3: body = request_body::kRoomAck; break;
        case 4: body = std::string(request_body::kJoinRoom) + (roomIds.empty() ? std::string(in.Bytes()) : roomIds[in.Byte() % roomIds.size()]); break;
        default: body = std::string(in.Bytes()); break;
    }
    const std::string address = (what & 0x40) ? std::string(in.Bytes()) : FormatIPv4(from.address ^ (what & 0x80 ? 0x00FF0000u : 0));
    const int port = (what & 0x20) ? in.Word() : from.port;
    const int nonce = kMinNonce + in.Word() % (kMaxNonce - kMinNonce + 1);
    const auto datagram = BuildServiceRequest(kKeys, {(what >> 3) & 1, address, port, body}, nonce);
    return datagram ? *datagram : std::string(body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const RoomServiceConfig config = Config();
    uint64_t state = 0x9E3779B97F4A7C15u;
    RoomService service(kKeys, config, [&state] {
        state += 0x9E3779B97F4A7C15u;   // splitmix64: the same input, the same run
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    });
    std::map<Key, uint64_t> received, sent;
    std::vector<std::string> roomIds;
    std::vector<Outgoing> out, asked;
    double now = 1000;
    while (!in.Empty()) {
        const uint8_t step = in.Byte();
        now += (step >> 4) * 0.25;   // up to almost 4 s between two datagrams
        const Endpoint from = Source(in.Byte());
        std::string datagram;
        if (step & 1) datagram = TaggedRequest(in, from, roomIds);
        else datagram = std::string(in.Bytes());        // forged, garbled or replayed bytes
        if (step & 2 && datagram.size() > 32) datagram[32 + step % (datagram.size() - 32)] ^= 1;   // one bit flipped past the tag
        const bool verifies = VerifyServiceRequest(kKeys, datagram).has_value();

        asked.clear();
        service.Tick(now, asked);   // expiry first, so the handler's own sweep changes nothing below
        for (const Outgoing& o : asked)   // the keep-alive asks: only to owners, who wrote first
            TS_FUZZ_CHECK(received.count(KeyOf(o.to)) && o.text == reply_code::kRoomAsk,
                          "the service asked an endpoint that never wrote, or asked more than whether it is there");
        const RoomCounters before = service.Counters();
        const size_t searchers = service.SearcherCount(), rooms = service.RoomCount();
        out.clear();
        service.Handle({datagram.data(), datagram.size()}, from, now, out);
        const RoomCounters& after = service.Counters();
        received[KeyOf(from)] += datagram.size();
        for (const Outgoing& o : out) {
            sent[KeyOf(o.to)] += o.text.size();
            CheckReply(o, roomIds);
        }

        TS_FUZZ_CHECK(after.requests == before.requests + 1, "a datagram not counted");
        if (!verifies) {
            TS_FUZZ_CHECK(after.pairsMade == before.pairsMade && after.roomsCreated == before.roomsCreated &&
                              after.roomsJoined == before.roomsJoined && after.roomsExpired == before.roomsExpired,
                          "an unverified datagram changed the matches or rooms");
            TS_FUZZ_CHECK(service.SearcherCount() == searchers && service.RoomCount() == rooms,
                          "an unverified datagram changed the searchers or rooms");
            const uint64_t refused = (after.badTags - before.badTags) + (after.malformed - before.malformed) +
                                     (after.refusals - before.refusals);
            TS_FUZZ_CHECK(refused == 1, "an unverified datagram not counted as exactly one refusal");
            TS_FUZZ_CHECK(out.size() <= 1, "an unverified datagram got more than one reply");
            for (const Outgoing& o : out) {
                TS_FUZZ_CHECK(o.to == from, "an unverified datagram made the service write to someone else");
                TS_FUZZ_CHECK(o.text == reply_code::kBadRequest || o.text == reply_code::kRefused,
                              "an unverified datagram got more than a refusal");
            }
        }
        for (const auto& [to, bytes] : sent)
            TS_FUZZ_CHECK(bytes <= received[to], "an endpoint was sent more bytes than it sent");
        TS_FUZZ_CHECK(service.SearcherCount() <= config.quickMatch.maxSearchers, "more searchers than the limit");
        TS_FUZZ_CHECK(service.RoomCount() <= config.rooms.maxRooms, "more rooms than the limit");
        TS_FUZZ_CHECK(service.TrackedSources() <= config.sources.maxAddresses + config.sources.maxEndpoints,
                      "more tracked sources than the limits");
    }
    return 0;
}
