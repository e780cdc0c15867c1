// Requests answered per second by the room service, against references measured in the same
// run on the same loopback: a plain UDP echo server of ours (goal: at least 0.8x its rate, ping-
// pong and with 64 requests in flight), and Debian's coturn answering STUN binding requests
// (goal: at least 1.5x its rate with 64 in flight; skipped with a message when it is not
// installed). The service runs in-process, as the game embeds it, with the per-source rate
// limit raised: every request here comes from one phone.
#include "platform/net/receive_loop.h"
#include "platform/net/udp_socket.h"
#include "rooms/room_server.h"
#include "services/build_settings.h"
#include "twoplayer/wire/service_request.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using ts::Endpoint;

ts::UdpSocket Loopback() {
    std::string error;
    auto s = ts::UdpSocket::Bind({ts::kLoopbackAddress, 0}, error);
    if (!s) std::abort();
    return std::move(*s);
}

// The reference: every datagram straight back to its sender, on the same receive loop.
class EchoServer {
public:
    EchoServer() : socket_(Loopback()), loop_(socket_, [this](std::span<const char> d, const Endpoint& from) {
                                              socket_.SendTo(from, d);
                                          }) {}
    Endpoint Where() const { return socket_.LocalEndpoint(); }

private:
    ts::UdpSocket socket_;
    ts::ReceiveLoop loop_;
};

// coturn as a child process in STUN-only mode on a port we found free.
class StunServer {
public:
    StunServer() {
        uint16_t port;
        {
            ts::UdpSocket probe = Loopback();
            port = probe.LocalEndpoint().port;
        }
        pid_ = fork();
        if (pid_ == 0) {
            const std::string p = std::to_string(port);
            execlp("turnserver", "turnserver", "-n", "--stun-only", "--no-cli", "--no-tls", "--no-dtls", "-L", "127.0.0.1",
                   "-p", p.c_str(), "--log-file", "/dev/null", "--simple-log", "--no-stdout-log", static_cast<char*>(nullptr));
            _exit(127);
        }
        where_ = {ts::kLoopbackAddress, port};
    }
    ~StunServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Endpoint Where() const { return where_; }

private:
    pid_t pid_ = -1;
    Endpoint where_;
};

std::string StunBindingRequest() {
    std::string d(20, '\0');
    d[1] = 0x01;                                                   // type 0x0001, length 0
    d[4] = 0x21, d[5] = 0x12, d[6] = static_cast<char>(0xA4), d[7] = 0x42;   // magic cookie
    for (int i = 8; i < 20; ++i) d[i] = static_cast<char>(i * 7);   // transaction id
    return d;
}

bool WaitReply(ts::UdpSocket& s, int ms) {
    pollfd p{s.Descriptor(), POLLIN, 0};
    if (poll(&p, 1, ms) != 1) return false;
    char buffer[ts::kMaxDatagram];
    Endpoint from;
    return s.ReceiveFrom(buffer, from).has_value();
}

// Ping-pong: one iteration is one reply. A lost datagram is replaced after 100 ms of silence, so
// the rate counts only what came back.
void PingPong(benchmark::State& state, const Endpoint& server, const std::vector<std::string>& requests) {
    ts::UdpSocket client = Loopback();
    size_t next = 0;
    int64_t lost = 0;
    client.SendTo(server, requests[next++ % requests.size()]);
    for (auto _ : state) {
        while (!WaitReply(client, 100)) {
            ++lost;
            client.SendTo(server, requests[next++ % requests.size()]);
        }
        client.SendTo(server, requests[next++ % requests.size()]);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["lost"] = static_cast<double>(lost);
    while (WaitReply(client, 50)) {
    }
}

// `window` requests in flight: every reply that came back is replaced at once. The client reads
// and writes in batches so that it is not the one that limits the rate; items are replies.
void Windowed(benchmark::State& state, const Endpoint& server, const std::vector<std::string>& requests, size_t window) {
    ts::UdpSocket client = Loopback();
    std::vector<ts::DatagramOut> out;
    size_t next = 0;
    auto queue = [&](size_t n) {
        out.clear();
        for (size_t i = 0; i < n; ++i) out.push_back({server, requests[next++ % requests.size()]});
        client.SendMany(out);
    };
    const std::unique_ptr<ts::ReceivedDatagram[]> replies(new ts::ReceivedDatagram[window]);
    queue(window);
    int64_t received = 0, lost = 0;
    for (auto _ : state) {
        pollfd p{client.Descriptor(), POLLIN, 0};
        if (poll(&p, 1, 100) != 1) {   // everything in flight was lost: start the window again
            lost += static_cast<int64_t>(window);
            queue(window);
            continue;
        }
        const size_t n = client.ReceiveMany({replies.get(), window});
        received += static_cast<int64_t>(n);
        queue(n);
    }
    state.SetItemsProcessed(received);
    state.counters["lost"] = static_cast<double>(lost);
    while (WaitReply(client, 50)) {
    }
}

void Exchange(benchmark::State& state, const Endpoint& server, const std::vector<std::string>& requests) {
    const auto window = static_cast<size_t>(state.range(0));
    if (window <= 1) PingPong(state, server, requests);
    else Windowed(state, server, requests, window);
}

const ts::WireKeys& Keys() {
    static const ts::WireKeys keys = ts::WireKeys::FromSettings(ts::DefaultBuildSettings());
    return keys;
}

std::vector<std::string> SearchRequests(uint16_t port) {
    return {*ts::BuildServiceRequest(Keys(), {0, "127.0.0.1", port, "000"}, 321),
            *ts::BuildServiceRequest(Keys(), {0, "127.0.0.1", port, "001A"}, 322)};
}

ts::RoomServer& Rooms() {
    static std::unique_ptr<ts::RoomServer> server = [] {
        ts::RoomServiceConfig config;
        config.sources.burst = 1e12;
        config.sources.perSecond = 1e12;
        std::string error;
        auto s = ts::RoomServer::Start({ts::kLoopbackAddress, 0}, Keys(), config, error);
        if (!s) std::abort();
        return s;
    }();
    return *server;
}

EchoServer& Echo() {
    static EchoServer echo;
    return echo;
}

void BM_EchoReference(benchmark::State& state) {
    Exchange(state, Echo().Where(), SearchRequests(12128));
}

void BM_RoomsSearchRequests(benchmark::State& state) {
    Exchange(state, Rooms().LocalEndpoint(), SearchRequests(12128));
}

void BM_StunBindingReference(benchmark::State& state) {
    if (system("command -v turnserver >/dev/null 2>&1") != 0) {
        state.SkipWithError("coturn is not installed (apt-get install coturn): no STUN reference in this run");
        for (auto _ : state) {
        }
        return;
    }
    static StunServer stun;
    ts::UdpSocket probe = Loopback();
    bool up = false;
    for (int i = 0; i < 50 && !up; ++i) {   // up to 5 s for it to start
        probe.SendTo(stun.Where(), StunBindingRequest());
        up = WaitReply(probe, 100);
    }
    if (!up) {
        state.SkipWithError("coturn did not answer on 127.0.0.1");
        for (auto _ : state) {
        }
        return;
    }
    Exchange(state, stun.Where(), {StunBindingRequest()});
}

#define TS_RATE(fn) BENCHMARK(fn)->ArgName("in_flight")->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true)
TS_RATE(BM_EchoReference)->Arg(1)->Arg(64);
TS_RATE(BM_RoomsSearchRequests)->Arg(1)->Arg(64);
TS_RATE(BM_StunBindingReference)->Arg(1)->Arg(64);

}  // namespace

// Repetitions of the three servers are interleaved at random, so each goal compares figures
// taken moments apart even on a machine whose load changes.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
