// The room service past one process: requests answered per second by 1, 2 and 4 instances
// sharing one UDP port and one Redis, next to the in-memory single instance and our UDP echo
// floor, all measured in this run on loopback. Goals: 4 instances >= 2.5x one Redis-backed
// instance; one Redis-backed instance >= 0.5x the in-memory one. Also the pairing latency (p50,
// p99) with and without Redis. The instances run in-process, each with its own socket, receive
// thread and Redis connections, as separate processes would; the per-source limits are raised
// because every request comes from 127.0.0.1. Redis is a private redis-server on a free port.
#include "platform/net/receive_loop.h"
#include "platform/net/udp_socket.h"
#include "rooms/redis_tables.h"
#include "rooms/room_server.h"
#include "rooms/secure_random.h"
#include "build_settings/build_settings.h"
#include "twoplayer/wire/service_request.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ts::Endpoint;
using Clock = std::chrono::steady_clock;

ts::UdpSocket Loopback() {
    std::string error;
    auto s = ts::UdpSocket::Bind({ts::kLoopbackAddress, 0}, error);
    if (!s) std::abort();
    return std::move(*s);
}

const ts::WireKeys& Keys() {
    static const ts::WireKeys keys = ts::WireKeys::FromSettings(ts::DefaultBuildSettings());
    return keys;
}

// The floor: every datagram straight back, on the same receive loop the service uses.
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

// A private redis-server: loopback, a port that was free, nothing saved, files in a temp folder.
class RedisServer {
public:
    RedisServer() {
        char dir[] = "/tmp/ts-bench-redis.XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        dir_ = dir;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(ts::kLoopbackAddress);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::close(fd);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);   // a killed run must not leave a Redis behind
            const int null = ::open("/dev/null", O_RDWR);
            dup2(null, 1), dup2(null, 2);
            const std::string p = std::to_string(port_);
            execlp("redis-server", "redis-server", "--bind", "127.0.0.1", "--port", p.c_str(), "--save", "",
                   "--appendonly", "no", "--dir", dir, static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 250 && !up_; ++i) {
            std::string error;
            up_ = ts::RedisConnection::Open(Target(), error) != nullptr;
            if (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~RedisServer() {
        if (pid_ > 0) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    bool Up() const { return up_; }
    ts::RedisTarget Target() const {
        ts::RedisTarget t;
        t.address = ts::kLoopbackAddress;
        t.port = port_;
        return t;
    }

private:
    std::string dir_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
    bool up_ = false;
};

RedisServer* Redis() {
    static RedisServer* redis = [] {
        if (std::system("command -v redis-server >/dev/null 2>&1") != 0) return static_cast<RedisServer*>(nullptr);
        static RedisServer server;
        return server.Up() ? &server : nullptr;
    }();
    return redis;
}

ts::RoomServiceConfig Unlimited(int instance) {
    ts::RoomServiceConfig config;
    config.instance = instance;
    config.sources.burst = 1e12;
    config.sources.perSecond = 1e12;
    config.quickMatch.maxSearchers = 1 << 20;
    config.quickMatch.perAddress = 1 << 20;
    return config;
}

// A group of instances on one shared port; count 0 is the in-memory single instance.
class Group {
public:
    Group(int count, int firstInstance) {
        std::string error;
        if (count == 0) {
            servers_.push_back(ts::RoomServer::Start({ts::kLoopbackAddress, 0}, Keys(), Unlimited(1), error));
            if (!servers_.back()) std::abort();
            return;
        }
        Endpoint listen{ts::kLoopbackAddress, 0};
        for (int i = 0; i < count; ++i) {
            const auto config = Unlimited(firstInstance + i);
            ts::SharedStore store;
            store.tables = ts::RedisTables::Open(Redis()->Target(), config, ts::SecureRandom64, error);
            if (!store.tables) std::abort();
            store.channel = Redis()->Target();
            servers_.push_back(ts::RoomServer::Start(listen, Keys(), config, error, {}, std::move(store)));
            if (!servers_.back()) std::abort();
            listen = servers_.front()->LocalEndpoint();
        }
    }
    Endpoint Where() const { return servers_.front()->LocalEndpoint(); }
    Endpoint Instance(size_t i) const { return servers_[i]->LocalEndpoint(); }

private:
    std::vector<std::unique_ptr<ts::RoomServer>> servers_;
};

Group& GroupOf(int count) {
    static Group memory(0, 0), one(1, 10), two(2, 20), four(4, 40);
    return count == 0 ? memory : count == 1 ? one : count == 2 ? two : four;
}

bool WaitReply(ts::UdpSocket& s, int ms) {
    pollfd p{s.Descriptor(), POLLIN, 0};
    if (poll(&p, 1, ms) != 1) return false;
    char buffer[ts::kMaxDatagram];
    Endpoint from;
    return s.ReceiveFrom(buffer, from).has_value();
}

// Many phones, each with a few requests in flight; every reply is replaced at once. Phones on
// distinct ports are what lets the kernel spread them over the instances on the shared port.
// Each benchmark thread drives its own phones; items are replies.
void Spread(benchmark::State& state, const Endpoint& server) {
    constexpr size_t kPhones = 32, kWindow = 8;
    std::vector<ts::UdpSocket> phones;
    std::vector<std::vector<std::string>> requests;
    for (size_t i = 0; i < kPhones; ++i) {
        phones.push_back(Loopback());
        const uint16_t port = phones.back().LocalEndpoint().port;
        requests.push_back({*ts::BuildServiceRequest(Keys(), {0, "127.0.0.1", port, "000"}, 321),
                            *ts::BuildServiceRequest(Keys(), {0, "127.0.0.1", port, "001A"}, 322)});
    }
    std::vector<size_t> next(kPhones, 0);
    std::vector<ts::DatagramOut> out;
    auto queue = [&](size_t phone, size_t n) {
        out.clear();
        for (size_t i = 0; i < n; ++i) out.push_back({server, requests[phone][next[phone]++ % 2]});
        phones[phone].SendMany(out);
    };
    for (size_t i = 0; i < kPhones; ++i) queue(i, kWindow);
    std::vector<pollfd> fds(kPhones);
    const std::unique_ptr<ts::ReceivedDatagram[]> replies(new ts::ReceivedDatagram[kWindow]);
    int64_t received = 0, lost = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < kPhones; ++i) fds[i] = {phones[i].Descriptor(), POLLIN, 0};
        if (poll(fds.data(), fds.size(), 100) <= 0) {   // everything in flight lost: start again
            lost += static_cast<int64_t>(kPhones * kWindow);
            for (size_t i = 0; i < kPhones; ++i) queue(i, kWindow);
            continue;
        }
        for (size_t i = 0; i < kPhones; ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            const size_t n = phones[i].ReceiveMany({replies.get(), kWindow});
            received += static_cast<int64_t>(n);
            queue(i, n);
        }
    }
    state.SetItemsProcessed(received);
    state.counters["lost"] = static_cast<double>(lost);
    for (auto& p : phones)
        while (WaitReply(p, 20)) {
        }
}

void BM_EchoFloor(benchmark::State& state) {
    static EchoServer echo;
    Spread(state, echo.Where());
}

void BM_RoomsInMemory(benchmark::State& state) { Spread(state, GroupOf(0).Where()); }

void BM_RoomsRedis(benchmark::State& state) {
    if (!Redis()) {
        state.SkipWithError("redis-server is not installed or did not start (scripts/setup.sh installs it)");
        for (auto _ : state) {
        }
        return;
    }
    Spread(state, GroupOf(static_cast<int>(state.range(0))).Where());
}

// Pairing latency: a fresh phone waits on `first`, a second one searches on `toward`; the
// time from the second one's "000" until both hold their "004". p50 and p99 over the run.
void PairingLatency(benchmark::State& state, const Endpoint& first, const Endpoint& toward) {
    std::vector<double> micros;
    auto matched = [](ts::UdpSocket& s, const Clock::time_point until) {
        char buffer[ts::kMaxDatagram];
        Endpoint from;
        while (Clock::now() < until) {
            pollfd p{s.Descriptor(), POLLIN, 0};
            if (poll(&p, 1, 50) != 1) continue;
            const auto n = s.ReceiveFrom(buffer, from);
            if (n && *n >= 3 && std::string_view(buffer, 3) == "004") return true;
        }
        return false;
    };
    // Every phone keeps its socket to the end: a port the system handed out again would still
    // hold its earlier pairing.
    std::vector<ts::UdpSocket> held;
    held.reserve(2 * static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        ts::UdpSocket& a = held.emplace_back(Loopback());
        ts::UdpSocket& b = held.emplace_back(Loopback());
        const auto ask = [](ts::UdpSocket& s, const Endpoint& to, std::string_view body) {
            s.SendTo(to, *ts::BuildServiceRequest(Keys(), {0, "127.0.0.1", s.LocalEndpoint().port, body}, 400));
        };
        // As the game does: "000", then "001A" on "001"; the two requests also give the service
        // the credit to push a's "004" at once.
        ask(a, first, "000");
        if (!WaitReply(a, 1000)) continue;
        ask(a, first, "001A");
        if (!WaitReply(a, 1000)) continue;
        const auto start = Clock::now();
        ask(b, toward, "000");
        const auto until = start + std::chrono::seconds(1);
        if (matched(b, until) && matched(a, until))
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    if (micros.empty()) return;
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["paired"] = static_cast<double>(micros.size());
}

// Own servers, and an emptied Redis: searchers the rate runs left waiting would take the
// second phone's pairing.
void BM_PairingLatencyInMemory(benchmark::State& state) {
    static Group alone(0, 0);
    PairingLatency(state, alone.Where(), alone.Where());
}

void ForgetEverything() {
    std::string error;
    const auto redis = ts::RedisConnection::Open(Redis()->Target(), error);
    const std::string_view flush[] = {"FLUSHALL"};
    if (!redis || !redis->Command(flush)) std::abort();   // our private Redis, nobody else's
}

// Across two instances on their own ports: the first phone's "004" comes through its channel.
void BM_PairingLatencyRedisAcrossInstances(benchmark::State& state) {
    if (!Redis()) {
        state.SkipWithError("redis-server is not installed or did not start");
        for (auto _ : state) {
        }
        return;
    }
    static Group left(1, 70), right(1, 80);
    ForgetEverything();
    PairingLatency(state, left.Where(), right.Where());
}

#define TS_RATE(fn) BENCHMARK(fn)->UseRealTime()->MinTime(1.0)->Threads(1)->Repetitions(3)->ReportAggregatesOnly(true)
TS_RATE(BM_EchoFloor);
TS_RATE(BM_RoomsInMemory);
TS_RATE(BM_RoomsRedis)->ArgName("instances")->Arg(1)->Arg(2)->Arg(4);
BENCHMARK(BM_PairingLatencyInMemory)->Iterations(300)->UseRealTime();
BENCHMARK(BM_PairingLatencyRedisAcrossInstances)->Iterations(300)->UseRealTime();

}  // namespace

// Repetitions are interleaved at random, so the goals compare figures taken moments apart.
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
