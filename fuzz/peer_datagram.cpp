// The peer datagram receive path on hostile bytes: what the receive thread accepts is exactly a
// datagram the game itself would build for that message (verify, then rebuild: the same bytes);
// a message the game builds is always accepted as itself; the hand-over queue never grows past
// its capacity however many arrive; and the message bodies a peer may send parse to values that
// build and parse again to the same values.
#include "check.h"
#include "input_reader.h"
#include "text/utf8.h"
#include "twoplayer/message_queue.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/peer_messages.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using namespace ts;

namespace {

const WireKeys kKeys("Abc123Xyz90", 0x7A5B3C1Du);
constexpr size_t kQueueCapacity = 8;   // small, so a single input fills it

void CheckBodies(std::string_view message) {
    const PeerText text = SplitPeerText(message);
    std::string built;
    if (text.code == peer_code::kStick) {
        if (const auto stick = ParseStick(text.body)) {
            TS_FUZZ_CHECK(*stick >= 0 && *stick <= kMaxStickId, "a stick id out of range");
            TS_FUZZ_CHECK(ParseStick(SplitPeerText(BuildStick(built, *stick)).body) == stick, "a stick id changed on the round trip");
        }
    } else if (text.code == peer_code::kIdentity || text.code == peer_code::kJoinIdentity) {
        if (const auto id = ParseIdentity(text.body)) {
            TS_FUZZ_CHECK(id->signedIn == 0 || id->signedIn == 1, "a signed-in flag that is neither 0 nor 1");
            const std::string name(id->name);
            const auto again = ParseIdentity(SplitPeerText(BuildIdentity(built, text.code, id->signedIn == 1, name)).body);
            TS_FUZZ_CHECK(again && again->signedIn == id->signedIn && again->name == SanitizeName(name),
                          "an identity changed on the round trip");
        }
    } else if (text.code == peer_code::kRoomList) {
        if (const auto list = ParseRoomList(text.body)) {
            TS_FUZZ_CHECK(list->members.size() <= kMaxRoomMembers, "a room list longer than a room");
            TS_FUZZ_CHECK(list->ownIndex >= -1 && list->ownIndex < static_cast<int>(list->members.size()),
                          "an own entry outside the list");
            const auto again = ParseRoomList(SplitPeerText(BuildRoomList(built, list->members, list->ownIndex)).body);
            TS_FUZZ_CHECK(again && again->members == list->members && again->ownIndex == list->ownIndex,
                          "a room list changed on the round trip");
        }
    } else if (text.code == peer_code::kStartSeed || text.code == peer_code::kRematch) {
        if (const auto seed = ParseSeed(text.body)) {
            const std::string copy(*seed);
            TS_FUZZ_CHECK(ParseSeed(SplitPeerText(BuildStartSeed(built, copy)).body) == std::optional<std::string_view>(copy),
                          "a seed changed on the round trip");
        }
    }
}

}  // namespace

// The input is a run of datagrams, each a length byte and its bytes, as they would arrive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    MessageQueue arrivals(kQueueCapacity);
    size_t accepted = 0, offered = 0;
    while (!in.Empty()) {
        // Longer datagrams than a byte can say: a second length byte adds to the first.
        const uint8_t first = in.Byte();
        const std::string_view datagram = in.Take(first == 255 ? 255 + size_t{in.Byte()} * 4 : first);
        ++offered;
        const auto message = VerifyPeerDatagram(kKeys, std::span<const char>(datagram.data(), datagram.size()));
        if (message) {
            ++accepted;
            TS_FUZZ_CHECK(datagram.size() >= kMinPeerDatagram && datagram.size() <= kMaxDatagram, "an accepted datagram of a size never sent");
            TS_FUZZ_CHECK(message->data() == datagram.data() + kCheckCodeLength && message->size() == datagram.size() - kCheckCodeLength,
                          "the message is not the datagram after its check code");
            TS_FUZZ_CHECK(IsValidUtf8(*message), "an accepted message that is not UTF-8");
            std::array<char, kMaxDatagram> rebuilt{};
            const size_t n = BuildPeerDatagram(kKeys, *message, rebuilt);
            TS_FUZZ_CHECK(std::string_view(rebuilt.data(), n) == datagram, "verify then rebuild gives other bytes");
            arrivals.Append(*message, Endpoint{0x0A000001u, 12128});
            CheckBodies(*message);
        }
        // The other way: what the game builds from these bytes as a message is accepted as it.
        std::array<char, kMaxDatagram> built{};
        const size_t n = BuildPeerDatagram(kKeys, datagram, built);
        if (n > 0 && IsValidUtf8(datagram)) {
            const auto back = VerifyPeerDatagram(kKeys, std::span<const char>(built.data(), n));
            TS_FUZZ_CHECK(back && *back == datagram, "a datagram the game built is refused or read as another message");
        }
        TS_FUZZ_CHECK(arrivals.Size() <= kQueueCapacity, "the hand-over queue grew past its capacity");
        TS_FUZZ_CHECK(arrivals.Size() + arrivals.Dropped() == accepted, "an accepted datagram was neither queued nor counted as dropped");
    }
    TS_FUZZ_CHECK(accepted <= offered, "more accepted than arrived");
    return 0;
}
