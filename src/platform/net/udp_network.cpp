// The network on real sockets.
#include "platform/net/udp_network.h"

#include "platform/net/name_lookup.h"

namespace ts {

std::optional<uint32_t> UdpNetwork::Resolve(const std::string& host) { return ResolveIPv4(host); }

uint32_t UdpNetwork::OwnAddress() { return OwnIPv4Address(); }

// The loop holds a reference to the socket inside socket_, so any earlier loop must be gone before
// socket_ is assigned again.
bool UdpNetwork::Open(const Endpoint& local, Handler onDatagram, std::string& error) {
    Close();
    socket_ = UdpSocket::Bind(local, error);
    if (!socket_) return false;
    loop_ = std::make_unique<ReceiveLoop>(*socket_, std::move(onDatagram));
    return true;
}

std::optional<Endpoint> UdpNetwork::LocalEndpoint() const {
    if (!socket_) return std::nullopt;
    return socket_->LocalEndpoint();
}

bool UdpNetwork::Send(const Endpoint& to, std::span<const char> datagram) {
    return socket_ && socket_->SendTo(to, datagram);
}

// With nothing open both resets do nothing, so Open and the destructor can call this in any state,
// and repeated calls are harmless.
void UdpNetwork::Close() {
    loop_.reset();     // joins the thread while the descriptor is still open
    socket_.reset();
}

}  // namespace ts
