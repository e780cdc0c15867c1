#pragma once
// The network in a browser: no UDP, so every datagram goes over one WebSocket to the room
// service's door for pages, which sends it on from a UDP socket of its own that stands for this
// page (platform/net/relay_frame.h: six bytes of address, then the datagram).
//
// The game sees an ordinary network. The room service is the address kServiceAlias (on whatever
// port the game uses for it); the page's own address is the relay's, which the relay tells it
// when the connection opens. Nothing here waits: Resolve opens the connection and answers once it
// is ready, so the transport asks it on each frame. A lost connection reaches the game as the
// service's "-98", the same way as a refusal, so the player sees the usual message and the next
// two-player action connects again.
#include "platform/net/network.h"

#include <cstdint>
#include <string>

namespace ts {

inline constexpr uint32_t kServiceAlias = 0x00000001u;   // 0.0.0.1: no phone has it

class BrowserNetwork : public Network {
public:
    explicit BrowserNetwork(std::string url);   // ws:// or wss:// of the room service's door
    ~BrowserNetwork() override;
    BrowserNetwork(const BrowserNetwork&) = delete;
    BrowserNetwork& operator=(const BrowserNetwork&) = delete;

    std::optional<uint32_t> Resolve(const std::string& host) override;
    uint32_t OwnAddress() override { return ready_ ? self_.address : 0; }
    bool Open(const Endpoint& local, Handler onDatagram, std::string& error) override;
    std::optional<Endpoint> LocalEndpoint() const override;
    bool Send(const Endpoint& to, std::span<const char> datagram) override;
    void Close() override;
    bool IsOpen() const override { return ready_ && handler_ != nullptr; }
    bool AnswersAtOnce() const override { return true; }

    // From the WebSocket's callbacks.
    void Ready(const Endpoint& self);
    void Arrived(const char* data, size_t size);
    void Lost();

private:
    void StartConnection();
    void KeepAlive();

    std::string url_;
    int socket_ = 0;              // EMSCRIPTEN_WEBSOCKET_T; 0: none
    bool ready_ = false;          // the relay said which endpoint is ours
    Endpoint self_;
    uint16_t servicePort_ = 0;    // the port the game last addressed the service on
    Handler handler_;
    long keepAlive_ = 0;          // the interval's id
};

}  // namespace ts
