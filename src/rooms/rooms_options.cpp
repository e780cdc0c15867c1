#include "rooms/rooms_options.h"

#include "twoplayer/wire/wire_numbers.h"

#include <string_view>

namespace ts {

std::optional<Endpoint> ParseListenAddress(const std::string& text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto address = ParseIPv4(std::string_view(text).substr(0, colon));
    const std::string_view portText = std::string_view(text).substr(colon + 1);
    const auto port = portText.starts_with('-') ? std::nullopt : ParseInt(portText, 0, 65535);
    if (!address || !port) return std::nullopt;
    return Endpoint{*address, static_cast<uint16_t>(*port)};
}

const char* RoomsUsage() {
    return "usage: tapsphere-rooms [--listen ADDR:PORT] [--secret-file FILE] [--instance N] [--stats SECONDS] "
           "[--verbose] [--help]";
}

const char* RoomsHelp() {
    return "The room service of Tapsphere's two-player mode: pairs quick matches and keeps rooms.\n\n"
           "  --listen ADDR:PORT   UDP address to answer on (default 0.0.0.0:40000; port 0 picks a free one)\n"
           "  --secret-file FILE   shared secret: the file's first line (default: the build's)\n"
           "  --instance N         first part of room ids, N.123456 (default 1)\n"
           "  --stats SECONDS      print the counters every SECONDS\n"
           "  --verbose            print one line per pairing and room event\n"
           "SIGINT or SIGTERM stop it after a last counters line.\n";
}

std::optional<RoomsOptions> ParseRoomsOptions(int argc, char** argv, std::string& error) {
    RoomsOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        bool ok = true;
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--verbose") {
            o.verbose = true;
        } else if (flag == "--listen") {
            const auto listen = (v = value()) ? ParseListenAddress(*v) : std::nullopt;
            ok = listen.has_value();
            if (ok) o.listen = *listen;
        } else if (flag == "--secret-file") {
            ok = (v = value()) && !v->empty();
            if (ok) o.secretFile = *v;
        } else if (flag == "--instance") {
            const auto n = (v = value()) ? ParseInt(*v, 0, kMaxRoomInstance) : std::nullopt;
            ok = n.has_value();
            if (ok) o.instance = *n;
        } else if (flag == "--stats") {
            const auto n = (v = value()) ? ParseInt(*v, 1, kMaxStatsSeconds) : std::nullopt;
            ok = n.has_value();
            if (ok) o.statsSeconds = *n;
        } else {
            error = "unknown flag " + flag;
            return std::nullopt;
        }
        if (!ok) {
            error = "bad or missing value for " + flag;
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace ts
