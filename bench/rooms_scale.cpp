// The room service past one process: requests answered per second by 1, 2 and 4 instances
// sharing one UDP port and one Redis, next to the in-memory single instance and our UDP echo
// floor, all measured in this run on loopback with the same load client, under two loads
// (repeated polls of paired phones, and fresh searches). Goals: 4 instances >=
// 2.5x one Redis-backed instance; one Redis-backed instance >= 0.5x the in-memory one. Also the
// pairing latency (p50, p99) with and without Redis, the client's own ceiling (echo on four
// sockets sharing a port) and Redis's own ceiling for the same table work without UDP.
//
// Every measurement is one timed run of fixed length (warm-up, measured time, drain), so no
// phase can run longer than it says, and each prints a line to stderr when it ends. The
// instances run in-process, each with its own socket, receive thread and Redis connections, as
// separate processes would; the per-source limits are raised because every phone is on
// 127.0.0.1. Flags of our own, taken out before Google Benchmark reads the rest: --client-cpus=LIST,
// --service-cpus=LIST, --redis-cpus=LIST (e.g. 0-3), --seconds=S, --client-threads=N,
// --phones=N (per client thread), --window=N (requests in flight per phone), --pairings=N,
// --receive-threads=N (per instance).
#include "bench_cpus.h"
#include "rooms_bench_servers.h"
#include "rooms_load_client.h"

#include "build_settings/build_settings.h"
#include "rooms/redis_tables.h"
#include "rooms/room_server.h"
#include "rooms/secure_random.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <benchmark/benchmark.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using ts::Endpoint;
using Clock = std::chrono::steady_clock;
namespace tb = ts::bench;

struct Options {
    tb::CpuList client, service, redis;
    double seconds = 1;
    int clientThreads = 4;
    int phones = 64;
    int window = 8;   // 2048 in flight: enough to keep four instances busy
    int pairings = 300;
    int receiveThreads = 4;   // per instance, each on its own socket of the port
};

Options& Opts() {
    static Options options;
    return options;
}

const ts::WireKeys& Keys() {
    static const ts::WireKeys keys = ts::WireKeys::FromSettings(ts::DefaultBuildSettings());
    return keys;
}

void Say(const std::string& line) { std::fprintf(stderr, "rooms_scale: %s\n", line.c_str()), std::fflush(stderr); }

std::string Fixed(double v, int digits = 0) {   // "." whatever the locale
    const auto scale = std::pow(10.0, digits);
    const auto n = static_cast<long long>(std::llround(v * scale));
    std::string s = std::to_string(n / static_cast<long long>(scale));
    if (digits > 0) {
        std::string frac = std::to_string(std::llabs(n % static_cast<long long>(scale)));
        s += "." + std::string(static_cast<size_t>(digits) - frac.size(), '0') + frac;
    }
    return s;
}

tb::RedisServer* Redis() {
    static tb::RedisServer* redis = [] {
        if (std::system("command -v redis-server >/dev/null 2>&1") != 0) return static_cast<tb::RedisServer*>(nullptr);
        static tb::RedisServer server(Opts().redis);
        if (!server.Up()) Say("redis-server did not answer within 5 s: the Redis measurements are skipped");
        return server.Up() ? &server : nullptr;
    }();
    return redis;
}

// The two loads: phones polling again after their pairing (the answer repeated until the
// pairing ends), and fresh searches, where every pairing ends at once so each request is a new
// searcher joining the queue and most make a pairing: the tables' heaviest work.
enum class Load { Repeat, Fresh };

ts::RoomServiceConfig Unlimited(int instance, Load load = Load::Repeat) {
    ts::RoomServiceConfig config;
    config.instance = instance;
    config.sources.burst = 1e12;
    config.sources.perSecond = 1e12;
    config.quickMatch.maxSearchers = 1 << 20;
    config.quickMatch.perAddress = 1 << 20;
    config.quickMatch.perPrefix = 1 << 20;
    // Both tables pair a searcher only a second after its first poll; here they pair at once,
    // so the latency is the service's, not that rule's.
    config.quickMatch.settle = 0;
    if (load == Load::Fresh) config.quickMatch.pairingLifetime = 0.001;
    return config;
}

// A group of instances on one shared port; count 0 is the in-memory single instance. Their
// threads are started on the service's cores.
class Group {
public:
    Group(int count, int firstInstance, Load load = Load::Repeat) {
        tb::ScopedAffinity pin(Opts().service);
        std::string error;
        if (count == 0) {
            servers_.push_back(ts::RoomServer::Start({ts::kLoopbackAddress, 0}, Keys(), Unlimited(1, load), error, {}, {},
                                                     Opts().receiveThreads));
            if (!servers_.back()) std::abort();
            return;
        }
        Endpoint listen{ts::kLoopbackAddress, 0};
        for (int i = 0; i < count; ++i) {
            const auto config = Unlimited(firstInstance + i, load);
            ts::SharedStore store;
            store.tables = ts::RedisTables::Open(Redis()->Target(), config, ts::PooledSecureRandom(), error);
            if (!store.tables) std::abort();
            store.channel = Redis()->Target();
            servers_.push_back(
                ts::RoomServer::Start(listen, Keys(), config, error, {}, std::move(store), Opts().receiveThreads));
            if (!servers_.back()) std::abort();
            listen = servers_.front()->LocalEndpoint();
        }
    }
    Endpoint Where() const { return servers_.front()->LocalEndpoint(); }
    std::vector<uint64_t> Requests() const {
        std::vector<uint64_t> r;
        for (const auto& s : servers_) r.push_back(s->Counters().requests);
        return r;
    }
    std::vector<uint64_t> Unavailable() const {
        std::vector<uint64_t> r;
        for (const auto& s : servers_) r.push_back(s->Counters().unavailable);
        return r;
    }

private:
    std::vector<std::unique_ptr<ts::RoomServer>> servers_;
};

Group& GroupOf(int count, Load load = Load::Repeat) {
    if (load == Load::Fresh) {
        static Group memory(0, 0, Load::Fresh);
        if (count == 0) return memory;
        static Group one(1, 110, Load::Fresh), two(2, 120, Load::Fresh), four(4, 140, Load::Fresh);
        return count == 1 ? one : count == 2 ? two : four;
    }
    static Group memory(0, 0);
    if (count == 0) return memory;
    static Group one(1, 10), two(2, 20), four(4, 40);
    return count == 1 ? one : count == 2 ? two : four;
}

// What a phone searching for a quick match sends, in turn, as the game does after its first "001".
std::vector<std::string> SearchRequests(uint16_t port) {
    return {*ts::BuildServiceRequest(Keys(), {0, "127.0.0.1", port, ts::request_body::kSearch}, 321),
            *ts::BuildServiceRequest(Keys(), {0, "127.0.0.1", port, ts::request_body::kSearchAck}, 322)};
}

// "001", "002" and "004" answer a search; "-98" (Redis away) and "-99" do not.
bool AnswersSearch(std::string_view reply) {
    using namespace ts::reply_code;
    return reply.starts_with(kQueued) || reply.starts_with(kSearching) || reply.starts_with(kMatchFoundDirect);
}

tb::LoadPlan Plan(const Endpoint& server, bool anyReply) {
    tb::LoadPlan plan;
    plan.server = server;
    plan.threads = Opts().clientThreads;
    plan.phonesPerThread = Opts().phones;
    plan.window = Opts().window;
    plan.measure = std::chrono::milliseconds(static_cast<int64_t>(Opts().seconds * 1000));
    plan.cpus = Opts().client;
    plan.requests = SearchRequests;
    if (anyReply) plan.answers = [](std::string_view) { return true; };
    else plan.answers = AnswersSearch;
    return plan;
}

std::string Shares(const std::vector<uint64_t>& before, const std::vector<uint64_t>& after) {
    if (after.size() < 2) return "";
    uint64_t total = 0;
    for (size_t i = 0; i < after.size(); ++i) total += after[i] - before[i];
    std::string s = " spread";
    for (size_t i = 0; i < after.size(); ++i)
        s += " " + Fixed(total ? 100.0 * static_cast<double>(after[i] - before[i]) / static_cast<double>(total) : 0) + "%";
    return s;
}

// How much of one core Redis used since `since` (it runs the scripts on one thread).
std::string RedisBusy(double cpuBefore, Clock::time_point since) {
    const double wall = std::chrono::duration<double>(Clock::now() - since).count();
    return ", redis busy " + Fixed(100 * (Redis()->CpuSeconds() - cpuBefore) / wall) + "% of a core";
}

uint64_t Sum(const std::vector<uint64_t>& v) {
    uint64_t total = 0;
    for (const uint64_t n : v) total += n;
    return total;
}

// One timed run; a run that got no answer at all says so and is skipped, not averaged in.
// Under fresh searches most requests make a pairing whose other phone is sent its "004" too,
// which the client cannot tell from an answer: there the figure is what the service itself
// counted in the measured time, requests answered from the tables (not "-98").
// A group given is a Redis-backed one: its spread over the instances and Redis's load are shown.
void Measure(benchmark::State& state, const std::string& name, const Endpoint& server, bool anyReply,
             const Group* group = nullptr, const Group* served = nullptr) {
    for (auto _ : state) {
        const auto before = group ? group->Requests() : std::vector<uint64_t>{};
        const double redisBefore = group ? Redis()->CpuSeconds() : 0;
        const auto started = Clock::now();
        tb::LoadPlan plan = Plan(server, anyReply);
        uint64_t servedFrom = 0, servedTo = 0;
        if (served) {
            const auto count = [served] { return Sum(served->Requests()) - Sum(served->Unavailable()); };
            plan.measureStarts = [&] { servedFrom = count(); };
            plan.measureEnds = [&] { servedTo = count(); };
        }
        tb::LoadResult r = tb::RunLoad(plan);
        state.SetIterationTime(r.seconds);
        std::string spread = group ? Shares(before, group->Requests()) : "";
        if (group) spread += RedisBusy(redisBefore, started);
        if (served) {
            spread += ", client counted " + Fixed(r.PerSecond()) + "/s with the pushes";
            r.answered = r.answered > 0 ? static_cast<int64_t>(servedTo - servedFrom) : 0;
        }
        if (r.answered == 0) {
            Say(name + ": no answer in " + Fixed(r.seconds, 1) + " s (refused " + std::to_string(r.refused) +
                ", lost " + std::to_string(r.lost) + "): run skipped");
            state.SkipWithError("no answer within the measured time");
            return;
        }
        const double p50 = r.LatencyPercentile(0.5), p99 = r.LatencyPercentile(0.99);
        const auto micros = [](double v) { return std::isinf(v) ? std::string("lost") : Fixed(v) + " us"; };
        Say(name + ": " + Fixed(r.PerSecond()) + " answered/s (refused " + std::to_string(r.refused) + ", lost " +
            std::to_string(r.lost) + ", latency p50 " + micros(p50) + " p99 " + micros(p99) + ")" + spread);
        state.SetItemsProcessed(r.answered);
        state.counters["p50_us"] = p50;
        state.counters["p99_us"] = p99;
        state.counters["refused"] = static_cast<double>(r.refused);
        state.counters["lost"] = static_cast<double>(r.lost);
    }
}

bool NeedRedis(benchmark::State& state) {
    if (Redis()) return true;
    state.SkipWithError("redis-server is not installed or did not start (scripts/setup.sh installs it)");
    for (auto _ : state) {
    }
    return false;
}

void BM_ClientCeiling(benchmark::State& state) {
    static tb::EchoServer echo = [] {
        tb::ScopedAffinity pin(Opts().service);
        return tb::EchoServer(4);
    }();
    Measure(state, "client ceiling (echo on 4 sockets)", echo.Where(), true);
}

void BM_EchoFloor(benchmark::State& state) {
    static tb::EchoServer echo = [] {
        tb::ScopedAffinity pin(Opts().service);
        return tb::EchoServer(1);
    }();
    Measure(state, "echo floor (1 socket)", echo.Where(), true);
}

void BM_RoomsInMemory(benchmark::State& state) { Measure(state, "in memory x1", GroupOf(0).Where(), false); }

void BM_RoomsInMemoryFresh(benchmark::State& state) {
    const Group& group = GroupOf(0, Load::Fresh);
    Measure(state, "fresh searches, in memory x1", group.Where(), false, nullptr, &group);
}

void RedisRates(benchmark::State& state, Load load, const std::string& name) {
    if (!NeedRedis(state)) return;
    const int count = static_cast<int>(state.range(0));
    Group& group = GroupOf(count, load);
    if (!Redis()->Forget()) return state.SkipWithError("our Redis did not take FLUSHALL");
    Measure(state, name + std::to_string(count), group.Where(), false, &group, load == Load::Fresh ? &group : nullptr);
}

void BM_RoomsRedis(benchmark::State& state) { RedisRates(state, Load::Repeat, "redis x"); }
void BM_RoomsRedisFresh(benchmark::State& state) { RedisRates(state, Load::Fresh, "fresh searches, redis x"); }

// Redis's own ceiling for the same work: the search script run through the tables' own
// pipelined calls from as many connections as client threads, with no UDP in the way.
void BM_RedisTablesCeiling(benchmark::State& state) {
    if (!NeedRedis(state)) return;
    if (!Redis()->Forget()) return state.SkipWithError("our Redis did not take FLUSHALL");
    for (auto _ : state) {
        std::atomic<int64_t> done{0};
        const double cpuBefore = Redis()->CpuSeconds();
        const auto start = Clock::now();
        const auto from = start + std::chrono::milliseconds(150);
        const auto until = from + std::chrono::milliseconds(static_cast<int64_t>(Opts().seconds * 1000));
        std::vector<std::thread> threads;
        for (int t = 0; t < Opts().clientThreads; ++t)
            threads.emplace_back([&, t] {
                if (!Opts().client.empty()) tb::PinThisThread(Opts().client.Nth(static_cast<size_t>(t)));
                std::string error;
                const auto tables = ts::RedisTables::Open(Redis()->Target(), Unlimited(90 + t), ts::PooledSecureRandom(), error);
                if (!tables) return;
                std::vector<ts::TableOp> ops(128);   // the batch the server starts under load
                std::vector<ts::TableResult> results;
                int64_t mine = 0;
                for (uint64_t round = 0;; ++round) {
                    const auto now = Clock::now();
                    if (now >= until) break;
                    for (size_t i = 0; i < ops.size(); ++i) {
                        const uint16_t port = static_cast<uint16_t>(20000 + t * 256 + static_cast<int>(i));
                        ops[i] = {ts::TableOp::Kind::Search, {ts::kLoopbackAddress, port}, {ts::kLoopbackAddress, port},
                                  (round & 1) != 0, {}};
                    }
                    tables->Run(ops, results);
                    if (Clock::now() < from) continue;
                    for (const auto& r : results) mine += r.status != ts::TableResult::Status::Unavailable;
                }
                done += mine;
            });
        for (auto& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(until - from).count();
        state.SetIterationTime(seconds);
        Say("redis tables ceiling (" + std::to_string(Opts().clientThreads) + " connections, no UDP): " +
            Fixed(static_cast<double>(done.load()) / seconds) + " searches/s" + RedisBusy(cpuBefore, start));
        state.SetItemsProcessed(done.load());
    }
}

// The next reply's code ("001", "004", ...) within ms; nullopt when none came.
std::optional<std::string> NextReply(ts::UdpSocket& s, Clock::time_point until) {
    char buffer[ts::kMaxDatagram];
    Endpoint from;
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
        pollfd p{s.Descriptor(), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        if (poll(&p, 1, static_cast<int>(std::max<int64_t>(left, 1))) != 1) continue;
        if (const auto n = s.ReceiveFrom(buffer, from)) return std::string(buffer, std::min<size_t>(*n, 3));
    }
    return std::nullopt;
}

bool WaitReply(ts::UdpSocket& s, int ms, std::string_view code) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (const auto reply = NextReply(s, until))
        if (*reply == code) return true;
    return false;
}

ts::UdpSocket Phone() {
    std::string error;
    auto s = ts::UdpSocket::Bind({ts::kLoopbackAddress, 0}, error);
    if (!s) std::abort();
    return std::move(*s);
}

// Pairing latency: a fresh phone waits on `first`, a second one searches on `toward`; the
// time from the second one's request that pairs it (its "001A") until both hold their "004". Each pairing may take a
// second at most, and the whole phase 20 s; p50 and p99 over the pairings made.
void PairingLatency(benchmark::State& state, const std::string& name, const Endpoint& first, const Endpoint& toward) {
    const auto phaseEnd = Clock::now() + std::chrono::seconds(20);
    std::vector<double> micros;
    int missed = 0;
    // Every phone keeps its socket to the end: a port the system handed out again would still
    // hold its earlier pairing.
    std::deque<ts::UdpSocket> held;   // a deque: the references to the last two stay valid
    const auto ask = [](ts::UdpSocket& s, const Endpoint& to, std::string_view body) {
        s.SendTo(to, *ts::BuildServiceRequest(Keys(), {0, "127.0.0.1", s.LocalEndpoint().port, body}, 400));
    };
    for (auto _ : state) {
        const auto began = Clock::now();
        for (int i = 0; i < Opts().pairings && Clock::now() < phaseEnd; ++i) {
            ts::UdpSocket& a = held.emplace_back(Phone());
            ts::UdpSocket& b = held.emplace_back(Phone());
            // As the game does: "000", then "001A" on "001"; the two requests also give the service
            // the credit to push a's "004" at once. A "004" already to a's "000" means a searcher
            // an earlier miss left waiting took it: both are out of the queue again, a miss.
            ask(a, first, ts::request_body::kSearch);
            const auto soon = [] { return Clock::now() + std::chrono::seconds(1); };
            bool ok = NextReply(a, soon()) == std::string(ts::reply_code::kQueued);
            if (ok) ask(a, first, ts::request_body::kSearchAck);
            ok = ok && NextReply(a, soon()) == std::string(ts::reply_code::kSearching);
            // Only a searcher that has acknowledged is paired: b searches, and its "001A" on the
            // "001" is the request that pairs it, as a phone's first poll a second on would be.
            if (ok) ask(b, toward, ts::request_body::kSearch);
            ok = ok && NextReply(b, soon()) == std::string(ts::reply_code::kQueued);
            const auto start = Clock::now();
            if (ok) ask(b, toward, ts::request_body::kSearchAck);
            ok = ok && WaitReply(b, 1000, ts::reply_code::kMatchFoundDirect) &&
                 WaitReply(a, 1000, ts::reply_code::kMatchFoundDirect);
            if (ok) micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            else ++missed;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    }
    if (Clock::now() >= phaseEnd) Say(name + ": the phase ran out of its 20 s, figures over the pairings made");
    std::sort(micros.begin(), micros.end());
    if (micros.empty()) {
        Say(name + ": no pairing completed (" + std::to_string(missed) + " missed)");
        return state.SkipWithError("no pairing completed");
    }
    const double p50 = micros[micros.size() / 2], p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    Say(name + ": p50 " + Fixed(p50) + " us, p99 " + Fixed(p99) + " us over " + std::to_string(micros.size()) +
        " pairings (" + std::to_string(missed) + " missed)");
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["paired"] = static_cast<double>(micros.size());
    state.counters["missed"] = missed;
}

// Own servers for every run: a port the system hands out again would still hold its pairing.
void BM_PairingLatencyInMemory(benchmark::State& state) {
    const Group alone(0, 0);
    PairingLatency(state, "pairing latency in memory", alone.Where(), alone.Where());
}

// Across two instances on their own ports: the first phone's "004" comes through its channel.
// An emptied Redis first: searchers the rate runs left waiting would take the second phone's pairing.
void BM_PairingLatencyRedisAcrossInstances(benchmark::State& state) {
    if (!NeedRedis(state)) return;
    const Group left(1, 70), right(1, 80);
    if (!Redis()->Forget()) return state.SkipWithError("our Redis did not take FLUSHALL");
    PairingLatency(state, "pairing latency via redis, across instances", left.Where(), right.Where());
}

#define TS_RATE(fn) \
    BENCHMARK(fn)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
TS_RATE(BM_ClientCeiling);
TS_RATE(BM_EchoFloor);
TS_RATE(BM_RoomsInMemory);
TS_RATE(BM_RoomsRedis)->ArgName("instances")->Arg(1)->Arg(2)->Arg(4);
TS_RATE(BM_RoomsInMemoryFresh);
TS_RATE(BM_RoomsRedisFresh)->ArgName("instances")->Arg(1)->Arg(2)->Arg(4);
TS_RATE(BM_RedisTablesCeiling);
BENCHMARK(BM_PairingLatencyInMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairingLatencyRedisAcrossInstances)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Our flags, each "--name=value", taken out before Google Benchmark reads the rest.
bool TakeFlag(std::string_view arg) {
    const auto value = [&](std::string_view name) -> std::optional<std::string_view> {
        if (!arg.starts_with(name) || arg.size() <= name.size() || arg[name.size()] != '=') return std::nullopt;
        return arg.substr(name.size() + 1);
    };
    const auto number = [](std::string_view v, double lo, double hi) {
        double n = lo;
        std::from_chars(v.data(), v.data() + v.size(), n);   // "." whatever the locale; junk leaves lo
        return std::clamp(n, lo, hi);
    };
    Options& o = Opts();
    for (auto [name, list] : {std::pair{"--client-cpus", &o.client}, std::pair{"--service-cpus", &o.service},
                              std::pair{"--redis-cpus", &o.redis}})
        if (const auto v = value(name)) {
            const auto parsed = tb::CpuList::Parse(*v);
            if (!parsed) {
                std::fprintf(stderr, "rooms_scale: %s wants a list like 0-3,8; got \"%.*s\"\n", name,
                             static_cast<int>(v->size()), v->data());
                std::exit(2);
            }
            *list = *parsed;
            return true;
        }
    if (const auto v = value("--seconds")) return o.seconds = number(*v, 0.1, 30), true;
    if (const auto v = value("--client-threads")) return o.clientThreads = static_cast<int>(number(*v, 1, 32)), true;
    if (const auto v = value("--phones")) return o.phones = static_cast<int>(number(*v, 1, 1024)), true;
    if (const auto v = value("--window")) return o.window = static_cast<int>(number(*v, 1, 64)), true;
    if (const auto v = value("--pairings")) return o.pairings = static_cast<int>(number(*v, 1, 10000)), true;
    if (const auto v = value("--receive-threads"))
        return o.receiveThreads = static_cast<int>(number(*v, 1, ts::RoomServer::kMaxReceiveThreads)), true;
    return false;
}

}  // namespace

// Repetitions are interleaved at random, so the goals compare figures taken moments apart.
int main(int argc, char** argv) {
    std::vector<char*> args{argv[0]};
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    for (int i = 1; i < argc; ++i)
        if (!TakeFlag(argv[i])) args.push_back(argv[i]);
    const Options& o = Opts();
    Say("client " + std::to_string(o.clientThreads) + " threads x " + std::to_string(o.phones) + " phones x window " +
        std::to_string(o.window) + ", " + Fixed(o.seconds, 1) + " s per run, " + std::to_string(o.receiveThreads) +
        " receive threads per instance; cpus: client " + o.client.Text() +
        ", service " + o.service.Text() + ", redis " + o.redis.Text());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
