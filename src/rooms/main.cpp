// tapsphere-rooms: the room service as a program. Binds, says where, answers until SIGINT or
// SIGTERM, then prints its counters once more and exits 0. With --redis its tables are shared
// with every instance on the same Redis.
#include "platform/net/name_lookup.h"
#include "rooms/redis_tables.h"
#include "rooms/room_server.h"
#include "rooms/rooms_options.h"
#include "rooms/secure_random.h"
#include "rooms/ws_relay.h"
#include "build_settings/build_settings.h"
#include "twoplayer/wire/wire_keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

namespace {

void PrintLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);   // scripts and tests read it as it happens
}

// Waits up to one second for SIGINT or SIGTERM (blocked in every thread, so only this wait
// takes them); true when one came.
bool WaitForSignal(const sigset_t& signals) {
    const timespec second{1, 0};
    return sigtimedwait(&signals, nullptr, &second) > 0;
}

void PrintWarning(std::string_view line) {
    std::fprintf(stderr, "tapsphere-rooms: %.*s\n", static_cast<int>(line.size()), line.data());
}

ts::RoomServiceConfig ConfigOf(const ts::RoomsOptions& o) {
    ts::RoomServiceConfig config;
    config.instance = o.instance;
    if (o.addressRate > 0) {
        config.sources.perSecond = o.addressRate;
        config.sources.burst = 2.0 * o.addressRate;
    }
    if (o.addressSearchers > 0) config.quickMatch.perAddress = static_cast<size_t>(o.addressSearchers);
    if (o.prefixSearchers > 0) config.quickMatch.perPrefix = static_cast<size_t>(o.prefixSearchers);
    if (o.addressRooms > 0) config.rooms.perAddress = static_cast<size_t>(o.addressRooms);
    if (o.prefixBits > 0) config.quickMatch.prefixBits = o.prefixBits;
    return config;
}

// The door for pages answers beside the UDP service it relays to.
ts::RelayConfig RelayConfigOf(const ts::WsOptions& o, const ts::Endpoint& service) {
    ts::RelayConfig config;
    config.listen = *o.listen;
    config.service = service;
    config.origins = o.origins;
    config.tlsCert = o.tlsCert;
    config.tlsKey = o.tlsKey;
    if (o.perAddress > 0) config.perAddress = static_cast<size_t>(o.perAddress);
    if (o.idleSeconds > 0) config.idleSeconds = o.idleSeconds;
    return config;
}

// Half the machine's cores, at most four: the system calls that are most of a request's cost
// run side by side, and the instances sharing a host keep cores for each other and for Redis.
int ReceiveThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency() / 2), 1, 4);
}

enum class StoreOutcome { Shared, InMemory, Failed, BadInput };

// The Redis-backed tables when --redis asks for them; with --redis-optional an unreachable
// Redis leaves the in-memory tables, with a warning.
StoreOutcome OpenStore(const ts::RoomsOptions& o, const ts::RoomServiceConfig& config, ts::SharedStore& store) {
    using namespace ts;
    if (!o.redis) return StoreOutcome::InMemory;
    std::string error;
    RedisTarget target;
    target.port = static_cast<uint16_t>(o.redis->port);
    if (!o.redisPasswordFile.empty()) {
        auto password = LoadRedisPassword(o.redisPasswordFile, error);
        if (!password) {
            PrintWarning(error);
            return StoreOutcome::BadInput;
        }
        target.password = std::move(*password);
    }
    const auto address = ResolveIPv4(o.redis->host);
    if (address) {
        target.address = *address;
        store.tables = RedisTables::Open(target, config, PooledSecureRandom(), error, PrintWarning);
    } else {
        error = "cannot resolve the Redis host " + o.redis->host;
    }
    if (store.tables) {
        store.channel = target;
        store.warn = PrintWarning;
        return StoreOutcome::Shared;
    }
    if (o.redisOptional) {
        PrintWarning("warning: " + error + "; serving from this instance's own tables, shared with no other");
        return StoreOutcome::InMemory;
    }
    PrintWarning(error);
    return StoreOutcome::Failed;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ts;
    std::string error;
    const auto options = ParseRoomsOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tapsphere-rooms: %s\n%s %s\n", error.c_str(), RoomsUsage(), kWsUsage);
        return 2;
    }
    if (options->help) {
        std::printf("%s %s\n\n%s%s", RoomsUsage(), kWsUsage, RoomsHelp(), kWsHelp);
        return 0;
    }
    auto keys = LoadWireKeys(DefaultBuildSettings(), options->secretFile, error);
    if (!keys) {
        std::fprintf(stderr, "tapsphere-rooms: %s\n", error.c_str());
        return 2;
    }

    // Block the stop signals before any thread starts, so none of them is interrupted by one.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    const RoomServiceConfig config = ConfigOf(*options);
    SharedStore store;
    const StoreOutcome outcome = OpenStore(*options, config, store);
    if (outcome == StoreOutcome::BadInput) return 2;
    if (outcome == StoreOutcome::Failed) return 1;
    const std::string where = store.tables ? " instance " + std::to_string(options->instance) + " tables in Redis at " +
                                                 DescribeRedisTarget(store.channel)
                                           : "";
    RoomService::Log log;
    if (options->verbose) log = [](std::string_view line) { PrintLine("tapsphere-rooms " + std::string(line)); };
    auto server = RoomServer::Start(options->listen, *keys, config, error, log, std::move(store), ReceiveThreads());
    if (!server) {
        std::fprintf(stderr, "tapsphere-rooms: %s\n", error.c_str());
        return 1;
    }
    const Endpoint bound = server->LocalEndpoint();
    PrintLine("tapsphere-rooms listening on " + FormatIPv4(bound.address) + ":" + std::to_string(bound.port) + where);
    std::unique_ptr<WsRelay> relay;
    if (options->ws.listen) {
        relay = WsRelay::Start(RelayConfigOf(options->ws, bound), std::move(*keys), error, log);
        if (!relay) {
            std::fprintf(stderr, "tapsphere-rooms: %s\n", error.c_str());
            return 1;
        }
        const Endpoint pages = relay->LocalEndpoint();
        PrintLine(fmt::format("tapsphere-rooms pages on {}://{}:{}", options->ws.tlsCert.empty() ? "ws" : "wss",
                              FormatIPv4(pages.address), pages.port));
    }
    const auto stats = [&] {
        return relay ? fmt::format("{} {}", FormatCounters(server->Counters()), FormatRelayCounters(relay->Counters()))
                     : FormatCounters(server->Counters());
    };

    int sinceStats = 0;
    while (!WaitForSignal(signals)) {
        server->Tick();
        if (options->statsSeconds > 0 && ++sinceStats >= options->statsSeconds) {
            sinceStats = 0;
            PrintLine("tapsphere-rooms stats " + stats());
        }
    }
    if (relay) relay->Stop();
    server->Stop();
    PrintLine("tapsphere-rooms stopped " + stats());
    return 0;
}
