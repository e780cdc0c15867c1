// tapsphere-rooms: the room service as a program. Binds, says where, answers until SIGINT or
// SIGTERM, then prints its counters once more and exits 0.
#include "rooms/room_server.h"
#include "rooms/rooms_options.h"
#include "build_settings/build_settings.h"
#include "twoplayer/wire/wire_keys.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    using namespace ts;
    std::string error;
    const auto options = ParseRoomsOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tapsphere-rooms: %s\n%s\n", error.c_str(), RoomsUsage());
        return 2;
    }
    if (options->help) {
        std::printf("%s\n\n%s", RoomsUsage(), RoomsHelp());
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

    RoomServiceConfig config;
    config.instance = options->instance;
    RoomService::Log log;
    if (options->verbose) log = [](std::string_view line) { PrintLine("tapsphere-rooms " + std::string(line)); };
    auto server = RoomServer::Start(options->listen, std::move(*keys), config, error, log);
    if (!server) {
        std::fprintf(stderr, "tapsphere-rooms: %s\n", error.c_str());
        return 1;
    }
    const Endpoint bound = server->LocalEndpoint();
    PrintLine("tapsphere-rooms listening on " + FormatIPv4(bound.address) + ":" + std::to_string(bound.port));

    int sinceStats = 0;
    while (!WaitForSignal(signals)) {
        server->Tick();
        if (options->statsSeconds > 0 && ++sinceStats >= options->statsSeconds) {
            sinceStats = 0;
            PrintLine("tapsphere-rooms stats " + FormatCounters(server->Counters()));
        }
    }
    server->Stop();
    PrintLine("tapsphere-rooms stopped " + FormatCounters(server->Counters()));
    return 0;
}
