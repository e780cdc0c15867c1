// One page's rules at the WebSocket door on a hostile stream: its framed messages (to the service,
// to phones it knows, to anyone, garbled) and the datagrams reaching its socket (service replies
// that name phones, room lists, noise), on a clock the input moves. Properties: what the page
// sends goes only to the service or a phone it was put beside, at most one datagram long, and a
// verified request leaves with the page's own endpoint; a refused message changes nothing (a
// twin that never saw it answers every later message the same); nothing reaches the page that
// is larger than what came in plus the six-byte address, nor from a phone it does not know; and
// the phones it knows stay bounded and never include itself.
#include "check.h"
#include "input_reader.h"
#include "rooms/ws_page_link.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/peer_messages.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <string>

using namespace ts;

namespace {

const WireKeys kKeys("Abc123Xyz90", 0x7A5B3C1Du);
constexpr Endpoint kSelf{0x7F000001u, 50001}, kService{0x7F000001u, 40000};

Endpoint Phone(uint8_t pick) { return Endpoint{0x0A000001u + pick % 6u, static_cast<uint16_t>(12128 + pick / 6u % 2u)}; }

std::string Framed(const Endpoint& to, std::string_view datagram) {
    std::string m(kRelayHeader, '\0');
    WriteRelayHeader(to, m.data());
    return m + std::string(datagram);
}

std::string PeerDatagram(std::string_view text) {
    char out[kMaxDatagram];
    return std::string(out, BuildPeerDatagram(kKeys, text, out));
}

// A datagram for the page's socket and where it comes from.
std::pair<Endpoint, std::string> Arrival(InputReader& in) {
    const uint8_t kind = in.Byte();
    const Endpoint a = Phone(in.Byte()), b = Phone(in.Byte());
    switch (kind % 6) {
        case 0: return {kService, BuildMatchFound(reply_code::kMatchFoundDirect, {0, 1, "s", {a, kSelf}})};
        case 1: return {kService, BuildEndpointReply(in.Byte() % 2 ? reply_code::kRoomFound : reply_code::kGreetPeer, a)};
        case 2: {
            std::string list;
            const Endpoint members[] = {a, kSelf, b};
            return {Phone(in.Byte()), PeerDatagram(BuildRoomList(list, members, 1))};
        }
        case 3: return {kService, std::string(in.Bytes())};
        default: return {Phone(in.Byte()), std::string(in.Take(in.Word() % 1100))};
    }
}

// A message of the page.
std::string Message(InputReader& in) {
    const uint8_t kind = in.Byte();
    const Endpoint to = kind & 1 ? Endpoint{} : Phone(in.Byte());
    switch (kind / 2 % 4) {
        case 0: return Framed(to, *BuildServiceRequest(kKeys, {0, "10.9.9.9", 1, "000"}, 100 + in.Byte() % 899));
        case 1: return Framed(to, PeerDatagram("0030,Ann"));
        case 2: return std::string(in.Bytes());
        default: return Framed(to, in.Take(in.Word() % 1100));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    PageBudget budget;
    budget.serviceBurst = 3, budget.servicePerSecond = 1;
    budget.peerBurst = 4, budget.peerPerSecond = 2;
    budget.bytesBurst = 2000, budget.bytesPerSecond = 500;
    PageLink link(kKeys, kSelf, kService, budget, [] { return uint64_t{5}; });
    PageLink twin(kKeys, kSelf, kService, budget, [] { return uint64_t{5}; });   // never sees a refused message
    double now = 0;
    while (!in.Empty()) {
        now += in.Byte() / 16.0;
        if (in.Byte() % 2) {
            const auto [from, datagram] = Arrival(in);
            const auto message = link.ToPage({datagram.data(), datagram.size()}, from);
            twin.ToPage({datagram.data(), datagram.size()}, from);
            if (message) {
                TS_FUZZ_CHECK(message->size() == datagram.size() + kRelayHeader, "the page got more than came in");
                TS_FUZZ_CHECK(from == kService || link.Knows(from), "the page heard a phone it does not know");
            }
        } else {
            const std::string m = Message(in);
            PageRefusal refusal, twinRefusal;
            const auto out = link.FromPage({m.data(), m.size()}, now, refusal);
            if (!out && refusal != PageRefusal::None) continue;   // the twin never sees it
            const auto twinOut = twin.FromPage({m.data(), m.size()}, now, twinRefusal);
            TS_FUZZ_CHECK(out.has_value() == twinOut.has_value() && refusal == twinRefusal,
                          "a refused message changed what the page may send");
            if (!out) continue;
            TS_FUZZ_CHECK(out->datagram.size() <= kMaxDatagram, "more than a datagram left");
            TS_FUZZ_CHECK(out->to == kService || link.Knows(out->to), "a page reached a phone it was not put beside");
            if (out->to == kService)
                if (const auto request = VerifyServiceRequest(kKeys, out->datagram))
                    TS_FUZZ_CHECK(request->reported == kSelf, "a request left with another endpoint than the page's");
        }
        TS_FUZZ_CHECK(link.KnownPeers() <= kMaxKnownPeers && !link.Knows(kSelf), "the known phones went wrong");
    }
    return 0;
}
