#pragma once
// The room service's door for pages: a WebSocket endpoint (ws://, or wss:// with a certificate)
// beside the UDP one. A page has no UDP, so each page connection is given a UDP socket of its own
// on the service's address; the page's binary messages leave through it (to the service, which
// answers it as it answers any phone, or to the phones it was put beside), and what reaches that
// socket from the service or those phones goes back to the page. The socket's endpoint is the
// page's endpoint for everyone else, so desktop games and the service keep their formats, and
// two pages on different instances reach each other the same way, through their sockets.
// See ws_page_link.h for the message framing and the rules.
#include "platform/net/endpoint.h"
#include "rooms/ws_page_link.h"
#include "twoplayer/wire/wire_keys.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct RelayConfig {
    Endpoint listen{0, 40080};          // the TCP address pages connect to
    // The room service's UDP endpoint. Address 0 (a service on every address): the address the
    // page reached us on, which is then also the address of the page's own socket.
    Endpoint service{0, 40000};
    // Origins a page may come from. Pages on this machine (a loopback peer) may come from any,
    // unless anyOriginOnLoopback is false.
    std::vector<std::string> origins;
    bool anyOriginOnLoopback = true;
    std::string tlsCert, tlsKey;        // both set: wss:// only
    size_t maxConnections = 4096;
    size_t perAddress = 64;             // connections open at once from one address
    double handshakeSeconds = 5;
    double idleSeconds = 60;            // a page that sends nothing for this long is closed
    size_t maxQueued = 64;              // messages waiting for a slow page; more are dropped
    int maxPingsPerSecond = 8;
    PageBudget budget;
};

struct RelayCounters {
    uint64_t accepted = 0;         // connections that became pages
    uint64_t refusedBusy = 0;      // over the total or per-address cap
    uint64_t badHandshake = 0;     // not HTTP, no upgrade, bad key, TLS failed, too slow
    uint64_t originRefused = 0;
    uint64_t closedIdle = 0;
    uint64_t oversized = 0;        // a message over the cap (closed)
    uint64_t textFrames = 0;       // a text message (closed)
    uint64_t pingFloods = 0;       // too many pings (closed)
    uint64_t badSize = 0;          // a binary message too short or too long for a datagram (dropped)
    uint64_t unpaired = 0;         // addressed to a phone the page was not put beside (dropped)
    uint64_t rateLimited = 0;      // over the page's rate or byte budget (dropped)
    uint64_t toUdp = 0;            // page messages sent on
    uint64_t toPage = 0;           // datagrams handed to pages
    uint64_t strangers = 0;        // datagrams from phones the page does not know (dropped)
    uint64_t queueFull = 0;        // datagrams dropped for a page that does not read
    uint64_t open = 0;             // connections open now
};
std::string FormatRelayCounters(const RelayCounters& c);   // "ws_open=1 ws_accepted=2 ..."

class WsRelay {
public:
    using Log = std::function<void(std::string_view line)>;   // --verbose; called on the relay's thread

    // Listens and starts its thread; nullptr and a one-line reason when it cannot.
    static std::unique_ptr<WsRelay> Start(const RelayConfig& config, WireKeys keys, std::string& error, Log log = {});
    ~WsRelay();
    WsRelay(const WsRelay&) = delete;
    WsRelay& operator=(const WsRelay&) = delete;

    Endpoint LocalEndpoint() const;
    RelayCounters Counters() const;   // a snapshot, from any thread
    void Stop();                      // closes every connection and joins the thread; idempotent

    struct Impl;

private:
    explicit WsRelay(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ts
