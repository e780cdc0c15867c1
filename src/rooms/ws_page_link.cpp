#include "rooms/ws_page_link.h"

#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/peer_messages.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <algorithm>

namespace ts {
namespace {

constexpr size_t kMinDatagram = 3;   // neither side of the wire reads anything shorter

bool IsService(const Endpoint& e) { return e.address == 0 && e.port == 0; }

}  // namespace

bool PageLink::Bucket::Take(double amount, double now) {
    Refill(now);
    if (tokens < amount) return false;
    tokens -= amount;
    return true;
}

void PageLink::Bucket::Refill(double now) {
    tokens = std::min(burst, tokens + std::max(0.0, now - last) * perSecond);
    last = now;
}

PageLink::PageLink(const WireKeys& keys, Endpoint self, Endpoint service, PageBudget b, std::function<uint64_t()> random)
    : keys_(keys),
      self_(self),
      service_(service),
      service_budget_{b.serviceBurst, b.serviceBurst, b.servicePerSecond},
      peer_budget_{b.peerBurst, b.peerBurst, b.peerPerSecond},
      bytes_{b.bytesBurst, b.bytesBurst, b.bytesPerSecond},
      random_(std::move(random)) {}

std::string PageLink::Hello() const {
    std::string hello(kRelayHeader, '\0');
    WriteRelayHeader(self_, hello.data());
    return hello;
}

bool PageLink::Knows(const Endpoint& peer) const { return std::find(peers_.begin(), peers_.end(), peer) != peers_.end(); }

void PageLink::Learn(const Endpoint& peer) {
    if (peer == self_ || peer.address == 0 || peer.port == 0 || Knows(peer)) return;
    if (peers_.size() >= kMaxKnownPeers) peers_.erase(peers_.begin());
    peers_.push_back(peer);
}

std::optional<PageLink::Outbound> PageLink::FromPage(std::span<const char> message, double now, PageRefusal& refusal) {
    refusal = PageRefusal::None;
    if (message.size() == kRelayHeader) return std::nullopt;   // a page's keep-alive: nothing to send on
    if (message.size() < kRelayHeader + kMinDatagram || message.size() > kMaxRelayMessage) {
        refusal = PageRefusal::Size;
        return std::nullopt;
    }
    const Endpoint to = ReadRelayHeader(message.data());
    const std::string_view datagram(message.data() + kRelayHeader, message.size() - kRelayHeader);
    const bool service = IsService(to);
    if (!service && !Knows(to)) {
        refusal = PageRefusal::Unpaired;
        return std::nullopt;
    }
    // Both budgets are looked at before either is spent, so a refused message costs nothing.
    Bucket& count = service ? service_budget_ : peer_budget_;
    count.Refill(now);
    bytes_.Refill(now);
    if (count.tokens < 1 || bytes_.tokens < static_cast<double>(datagram.size())) {
        refusal = PageRefusal::Rate;
        return std::nullopt;
    }
    count.Take(1, now);
    bytes_.Take(static_cast<double>(datagram.size()), now);
    if (!service) return Outbound{to, std::string(datagram)};
    // A request that does not verify goes on as it is: the service counts and answers it.
    auto rewritten = RewriteRequest(datagram);
    return Outbound{service_, rewritten ? std::move(*rewritten) : std::string(datagram)};
}

std::optional<std::string> PageLink::RewriteRequest(std::string_view datagram) const {
    const auto request = VerifyServiceRequest(keys_, datagram);
    if (!request) return std::nullopt;
    if (request->reported == self_) return std::string(datagram);
    const std::string address = FormatIPv4(self_.address);
    ServiceRequestFields fields{request->matchMode, address, self_.port, request->body};
    const int nonce = kMinNonce + static_cast<int>(random_() % static_cast<uint64_t>(kMaxNonce - kMinNonce + 1));
    return BuildServiceRequest(keys_, fields, nonce);
}

std::optional<std::string> PageLink::ToPage(std::span<const char> datagram, const Endpoint& from) {
    if (datagram.size() < kMinDatagram || datagram.size() > kMaxDatagram) return std::nullopt;
    const bool service = from == service_;
    if (service) LearnFromService({datagram.data(), datagram.size()});
    else if (Knows(from)) LearnFromPeer(datagram);
    else if (ownsRoom_ && VerifyPeerDatagram(keys_, datagram)) Learn(from);   // a joiner, admitted as the game admits it
    else return std::nullopt;
    std::string message(kRelayHeader + datagram.size(), '\0');
    WriteRelayHeader(service ? Endpoint{} : from, message.data());
    std::copy(datagram.begin(), datagram.end(), message.begin() + kRelayHeader);
    return message;
}

// The phones the service puts beside this page: a pairing's list, a room's owner, a joiner to
// greet; and whether the page owns a room, whose joiners may reach it before their greeting does.
void PageLink::LearnFromService(std::string_view text) {
    const auto reply = SplitServiceReply(text);
    if (!reply) return;
    if (reply->code == reply_code::kMatchFound || reply->code == reply_code::kMatchFoundDirect) {
        if (const auto match = ParseMatchFound(reply->body))
            for (const Endpoint& peer : match->peers) Learn(peer);
    } else if (reply->code == reply_code::kRoomCreated) {
        ownsRoom_ = ParseRoomCreated(reply->body).has_value();
    } else if (reply->code == reply_code::kRoomFound || reply->code == reply_code::kGreetPeer) {
        if (const auto peer = ParseEndpointReply(reply->body)) Learn(*peer);
    }
}

// A room's owner tells each guest who else is in; only its verified list counts.
void PageLink::LearnFromPeer(std::span<const char> datagram) {
    const auto text = VerifyPeerDatagram(keys_, datagram);
    if (!text || !text->starts_with(peer_code::kRoomList)) return;
    if (const auto list = ParseRoomList(text->substr(peer_code::kRoomList.size())))
        for (const Endpoint& member : list->members) Learn(member);
}

}  // namespace ts
