/*
 * Carries the game's datagrams over one WebSocket, each behind an address header of kRelayHeader
 * bytes. Resolve opens the socket, a message holding just a header then brings this page's
 * endpoint to Ready, and until that has happened Open and Send refuse. From then on Send puts the
 * destination in front of the payload, and Arrived takes the sender off and hands the rest to the
 * handler. An all-zero endpoint in the header means the room service in both directions and is
 * translated to and from kServiceAlias.
 */
#include "platform/web/browser_network.h"

#include "platform/net/relay_frame.h"

#include <emscripten/eventloop.h>
#include <emscripten/websocket.h>

#include <array>

namespace ts {
namespace {

constexpr double kKeepAliveMs = 20000;              // well inside the relay's idle limit
constexpr std::string_view kServiceLost = "-98";    // what the game hears when the connection goes

BrowserNetwork* Self(void* user) { return static_cast<BrowserNetwork*>(user); }

EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
    if (e->isText || e->numBytes < kRelayHeader) return EM_TRUE;   // the relay sends neither
    if (e->numBytes == kRelayHeader) Self(user)->Ready(ReadRelayHeader(reinterpret_cast<const char*>(e->data)));
    else Self(user)->Arrived(reinterpret_cast<const char*>(e->data), e->numBytes);
    return EM_TRUE;
}

EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent*, void* user) {
    Self(user)->Lost();
    return EM_TRUE;
}

EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* user) {
    Self(user)->Lost();
    return EM_TRUE;
}

}  // namespace

BrowserNetwork::BrowserNetwork(std::string url) : url_(std::move(url)) {
    // The timer and the socket callbacks hold this as a raw pointer, so the object must stay at
    // one address and the destructor has to end both.
    keepAlive_ = emscripten_set_interval([](void* user) { Self(user)->KeepAlive(); }, kKeepAliveMs, this);
}

BrowserNetwork::~BrowserNetwork() {
    emscripten_clear_interval(keepAlive_);
    if (socket_ > 0) {
        emscripten_websocket_close(socket_, 1000, "");
        emscripten_websocket_delete(socket_);   // its callbacks go with it
    }
}

void BrowserNetwork::StartConnection() {
    // Resolve calls this repeatedly, so a socket that is still connecting is kept. When creation
    // fails, socket_ stays 0 and the next call tries again.
    if (socket_ > 0 || !emscripten_websocket_is_supported()) return;
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url_.c_str();
    attributes.protocols = nullptr;
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) return;
    socket_ = socket;
    emscripten_websocket_set_onmessage_callback(socket_, this, OnMessage);
    emscripten_websocket_set_onclose_callback(socket_, this, OnClose);
    emscripten_websocket_set_onerror_callback(socket_, this, OnError);
}

// Asked on each frame of a Connect: the connection is opened by the first ask and the service is
// reachable once the relay has said who we are.
std::optional<uint32_t> BrowserNetwork::Resolve(const std::string&) {
    StartConnection();
    if (!ready_) return std::nullopt;
    return kServiceAlias;
}

bool BrowserNetwork::Open(const Endpoint&, Handler onDatagram, std::string& error) {
    if (!ready_) {
        error = "the room service's connection is not open";
        return false;
    }
    handler_ = std::move(onDatagram);
    return true;
}

std::optional<Endpoint> BrowserNetwork::LocalEndpoint() const {
    if (!ready_) return std::nullopt;
    return self_;
}

bool BrowserNetwork::Send(const Endpoint& to, std::span<const char> datagram) {
    if (!ready_ || datagram.size() > kMaxDatagram) return false;
    std::array<char, kRelayHeader + kMaxDatagram> message;
    const bool service = to.address == kServiceAlias;
    // A header from the service is all zeros and carries no port, so the port last used here is
    // the one Arrived and Lost report as the sender's.
    if (service) servicePort_ = to.port;
    WriteRelayHeader(service ? Endpoint{} : to, message.data());
    std::copy(datagram.begin(), datagram.end(), message.begin() + kRelayHeader);
    return emscripten_websocket_send_binary(socket_, message.data(), kRelayHeader + datagram.size()) == EMSCRIPTEN_RESULT_SUCCESS;
}

// The connection stays for the next Open: the relay's endpoint of this page, which peers may
// still know, does not change while it lasts.
void BrowserNetwork::Close() { handler_ = nullptr; }

void BrowserNetwork::Ready(const Endpoint& self) {
    self_ = self;
    ready_ = true;
}

void BrowserNetwork::Arrived(const char* data, size_t size) {
    if (!handler_) return;
    const Endpoint header = ReadRelayHeader(data);
    const Endpoint from = header == Endpoint{} ? Endpoint{kServiceAlias, servicePort_} : header;
    handler_({data + kRelayHeader, size - kRelayHeader}, from);
}

void BrowserNetwork::Lost() {
    // Worked out before ready_ is cleared, since it depends on it. A connection that fails before
    // Ready reaches no handler; Resolve just goes on answering nullopt.
    const bool told = ready_ && handler_ && servicePort_ != 0;
    ready_ = false;
    if (socket_ > 0) emscripten_websocket_delete(socket_);
    socket_ = 0;
    // Called last, with socket_ already 0, so a handler that resolves again at once opens a new
    // socket.
    if (told) handler_(kServiceLost, Endpoint{kServiceAlias, servicePort_});
}

void BrowserNetwork::KeepAlive() {
    // The interval runs for the object's whole life, so ticks without a ready connection do
    // nothing.
    if (!ready_) return;
    std::array<char, kRelayHeader> empty{};
    emscripten_websocket_send_binary(socket_, empty.data(), empty.size());
}

}  // namespace ts
