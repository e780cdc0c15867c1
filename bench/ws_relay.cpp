// The room service's WebSocket door for pages, measured beside its references in the same run:
//   latency   a page's message to a desktop game and the game's answer back, through the relay,
//             p50/p99, next to two desktop games' direct UDP round trip (goal: p99 within 1.5x + 1 ms)
//   rate      relayed round trips a second (a window of 64 in flight), next to an echo server on
//             the same library answering the same client (goal: at least 0.8x)
//   memory    the program's resident memory per open page connection at 1,000 (goal: 64 KiB)
//   bench_ws_relay [ROUNDS]      (default 5000; run it where the loopback is yours)
#include "../tests/rooms/rooms_process.h"
#include "../tests/rooms/ws_page_client.h"
#include "rooms/room_server.h"
#include "rooms/ws_relay.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/service_reply.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace ts {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
const WireKeys kKeys = test::kBuildKeys;
constexpr int kWindow = 64;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Spread {
    double p50, p99;
};
Spread Percentiles(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
    return {at(0.50), at(0.99)};
}

std::string Request(int port, std::string_view body) { return *BuildServiceRequest(kKeys, {0, "127.0.0.1", port, body}, 222); }
std::string Search(int port) { return Request(port, "000"); }

// A desktop game that answers every datagram from anyone with the same bytes.
struct EchoPhone {
    std::optional<UdpSocket> socket;
    std::atomic<bool> stop{false};
    std::thread thread;
    EchoPhone() {
        std::string error;
        socket.emplace(std::move(*UdpSocket::Bind({kLoopbackAddress, 0}, error)));
    }
    void Start() {
        thread = std::thread([this] {
            char buffer[kMaxDatagram];
            while (!stop) {
                pollfd p{socket->Descriptor(), POLLIN, 0};
                if (poll(&p, 1, 50) != 1) continue;
                Endpoint from;
                while (const auto n = socket->ReceiveFrom(buffer, from)) socket->SendTo(from, {buffer, *n});
            }
        });
    }
    ~EchoPhone() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

// Pairs a page with the echoing game through the service; false when the service did not.
bool PairWith(test::PageClient& page, EchoPhone& game, const Endpoint& service) {
    const Endpoint desk = game.socket->LocalEndpoint();
    page.Send({}, Search(1));
    game.socket->SendTo(service, Search(desk.port));
    page.Send({}, Request(1, "001A"));
    game.socket->SendTo(service, Request(desk.port, "001A"));
    std::this_thread::sleep_for(1100ms);
    page.Send({}, Search(1));
    game.socket->SendTo(service, Search(desk.port));
    for (int i = 0; i < 10; ++i) {
        const auto reply = page.ReceiveFrom({}, 2);
        if (reply && reply->starts_with("004")) return true;
    }
    return false;
}

Spread UdpRoundTrips(int rounds, const std::string& datagram) {
    EchoPhone far;
    far.Start();
    std::string error;
    auto near = UdpSocket::Bind({kLoopbackAddress, 0}, error);
    std::vector<double> times;
    char buffer[kMaxDatagram];
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        near->SendTo(far.socket->LocalEndpoint(), datagram);
        pollfd p{near->Descriptor(), POLLIN, 0};
        if (poll(&p, 1, 1000) != 1) continue;
        Endpoint from;
        near->ReceiveFrom(buffer, from);
        times.push_back(Micros(Clock::now() - t0));
    }
    return Percentiles(times);
}

// A WebSocket echo server on the same library and thread model as the relay.
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

asio::awaitable<void> EchoSession(asio::ip::tcp::socket socket) {
    socket.set_option(asio::ip::tcp::no_delay(true));   // as the relay
    websocket::stream<beast::tcp_stream> ws(std::move(socket));
    boost::system::error_code ec;
    co_await ws.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    ws.binary(true);
    beast::flat_buffer buffer;
    while (!ec) {
        buffer.clear();
        co_await ws.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
        if (!ec) co_await ws.async_write(buffer.data(), asio::redirect_error(asio::use_awaitable, ec));
    }
}

asio::awaitable<void> EchoAccept(asio::ip::tcp::acceptor& acceptor) {
    for (;;) {
        auto socket = co_await acceptor.async_accept(asio::use_awaitable);
        asio::co_spawn(acceptor.get_executor(), EchoSession(std::move(socket)), asio::detached);
    }
}

// Round trips a second with kWindow in flight: write a window, read it back.
template <class Send, class Read>
double Rate(int rounds, Send send, Read read) {
    const auto t0 = Clock::now();
    int done = 0;
    for (int r = 0; r < rounds / kWindow; ++r) {
        for (int i = 0; i < kWindow; ++i) send();
        for (int i = 0; i < kWindow; ++i) done += read() ? 1 : 0;
    }
    return done / std::chrono::duration<double>(Clock::now() - t0).count();
}

long ResidentKiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return -1;
}

}  // namespace
}  // namespace ts

int main(int argc, char** argv) {
    using namespace ts;
    const int rounds = argc > 1 ? std::max(kWindow, std::atoi(argv[1])) : 5000;
    std::string error;
    auto server = RoomServer::Start({kLoopbackAddress, 0}, kKeys, {}, error);
    RelayConfig config;
    config.listen = {kLoopbackAddress, 0};
    config.service = server->LocalEndpoint();
    config.budget.peerBurst = config.budget.peerPerSecond = 1e9;   // measuring the path, not the rules
    config.budget.bytesBurst = config.budget.bytesPerSecond = 1e12;
    config.maxQueued = 4 * kWindow;
    auto relay = WsRelay::Start(config, kKeys, error);
    if (!server || !relay) {
        std::fprintf(stderr, "bench_ws_relay: %s\n", error.c_str());
        return 1;
    }
    char bytes[kMaxDatagram];
    const std::string datagram(bytes, BuildPeerDatagram(kKeys, "1201.234567_90.5_-3.25_1234_12.5_", bytes));

    // Latency.
    EchoPhone game;
    test::PageClient page;
    if (!page.Connect(relay->LocalEndpoint()) || !PairWith(page, game, server->LocalEndpoint())) {
        std::fprintf(stderr, "bench_ws_relay: the page was not paired\n");
        return 1;
    }
    game.Start();
    const Endpoint desk = game.socket->LocalEndpoint();
    std::vector<double> relayed;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        page.Send(desk, datagram);
        if (page.ReceiveFrom(desk, 1)) relayed.push_back(Micros(Clock::now() - t0));
    }
    const Spread viaRelay = Percentiles(relayed), direct = UdpRoundTrips(rounds, datagram);
    std::printf("latency  relay page->game->page  p50 %.0f us  p99 %.0f us   (%zu of %d)\n", viaRelay.p50, viaRelay.p99,
                relayed.size(), rounds);
    std::printf("latency  direct UDP game<->game  p50 %.0f us  p99 %.0f us\n", direct.p50, direct.p99);
    std::printf("latency  relay p99 / (1.5 x direct p99 + 1 ms) = %.2f (goal <= 1)\n",
                viaRelay.p99 / (1.5 * direct.p99 + 1000));

    // Rate: the relay, then the echo server, each answering the same client loop.
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    asio::co_spawn(io, EchoAccept(acceptor), asio::detached);
    std::thread echoThread([&] { io.run(); });
    std::string framed(kRelayHeader, '\0');
    WriteRelayHeader(desk, framed.data());
    framed += datagram;
    const auto clientRate = [&](const asio::ip::tcp::endpoint& to) {
        asio::io_context clientIo;
        websocket::stream<beast::tcp_stream> client(clientIo);
        beast::get_lowest_layer(client).connect(to);
        beast::get_lowest_layer(client).socket().set_option(asio::ip::tcp::no_delay(true));
        client.handshake("127.0.0.1", "/");
        client.binary(true);
        beast::flat_buffer buffer;
        return Rate(rounds * 4, [&] { client.write(asio::buffer(framed)); }, [&] {
            buffer.clear();
            client.read(buffer);
            return true;
        });
    };
    // A second page for the rate: the first one's pairing stays the latency run's.
    test::PageClient ratePage;
    EchoPhone rateGame;
    if (!ratePage.Connect(relay->LocalEndpoint()) || !PairWith(ratePage, rateGame, server->LocalEndpoint())) return 1;
    rateGame.Start();
    WriteRelayHeader(rateGame.socket->LocalEndpoint(), framed.data());
    // The paired page's own connection, driven by the same loop as the echo server's client.
    const double relayRate = Rate(rounds * 4, [&] { ratePage.SendRaw(framed); }, [&] { return ratePage.ReceiveAny(); });
    const double echoRate = clientRate(acceptor.local_endpoint());
    std::printf("rate     relay %.0f round trips/s (%.0f messages relayed/s), echo server %.0f/s: %.2fx (goal >= 0.8)\n",
                relayRate, 2 * relayRate, echoRate, relayRate / echoRate);
    io.stop();
    echoThread.join();
    relay->Stop();
    server->Stop();

    // Memory: the program itself, 1,000 pages open.
    test::RoomsProcess rooms({"--listen", "127.0.0.1:0", "--ws", "127.0.0.1:0", "--ws-per-address", "2000"});
    rooms.ReadLine();   // listening on ...
    const std::string pagesLine = rooms.ReadLine();
    const size_t colon = pagesLine.rfind(':');
    const Endpoint door{kLoopbackAddress, static_cast<uint16_t>(std::atoi(pagesLine.c_str() + colon + 1))};
    std::this_thread::sleep_for(200ms);
    const long before = ResidentKiB(rooms.Pid());
    std::vector<std::unique_ptr<test::PageClient>> pages;
    for (int i = 0; i < 1000; ++i) {
        pages.push_back(std::make_unique<test::PageClient>());
        if (!pages.back()->Connect(door)) {
            std::fprintf(stderr, "bench_ws_relay: page %d was not let in\n", i);
            break;
        }
    }
    std::this_thread::sleep_for(300ms);
    const long after = ResidentKiB(rooms.Pid());
    std::printf("memory   %zu pages: %ld KiB -> %ld KiB, %.1f KiB a page (goal <= 64)\n", pages.size(), before, after,
                static_cast<double>(after - before) / static_cast<double>(pages.size()));
    return 0;
}
