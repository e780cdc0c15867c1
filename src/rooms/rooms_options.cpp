/*
 * Turns the command line into a RoomsOptions, with small parsers for the two address forms and a
 * reader for the Redis password file. Parsing stops at the first bad flag with a reason in error,
 * and rules that span several flags are checked once the loop is done. Nothing is opened or
 * connected while flags are parsed: file flags only store their path, and LoadRedisPassword is a
 * separate call.
 */
#include "rooms/rooms_options.h"

#include "twoplayer/wire/wire_numbers.h"

#include <fstream>
#include <string_view>

namespace ts {

std::optional<Endpoint> ParseListenAddress(const std::string& text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto address = ParseIPv4(std::string_view(text).substr(0, colon));
    const std::string_view portText = std::string_view(text).substr(colon + 1);
    // A leading minus is refused before ParseInt sees it, so "-0" can't pass as port 0.
    const auto port = portText.starts_with('-') ? std::nullopt : ParseInt(portText, 0, 65535);
    if (!address || !port) return std::nullopt;
    return Endpoint{*address, static_cast<uint16_t>(*port)};
}

std::optional<RedisAddress> ParseRedisAddress(const std::string& text) {
    const size_t colon = text.rfind(':');
    // The colon's position is also the host's length, so this one test holds the host to 1..253
    // characters.
    if (colon == std::string::npos || colon == 0 || colon > 253) return std::nullopt;
    const std::string host = text.substr(0, colon);
    // Only the characters are checked, the name isn't looked up. A colon isn't among them, so an
    // IPv6 address such as "::1:6379" is refused: its host part would be "::1".
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) return std::nullopt;
    }
    const std::string_view portText = std::string_view(text).substr(colon + 1);
    const auto port = portText.starts_with('-') ? std::nullopt : ParseInt(portText, 1, 65535);
    if (!port) return std::nullopt;
    return RedisAddress{host, *port};
}

std::optional<std::string> LoadRedisPassword(const std::string& path, std::string& error) {
    constexpr size_t kMaxPassword = 512;
    std::ifstream in(path, std::ios::binary);
    // The two extra bytes leave room for "\r\n" after a password of 512 characters, so its line
    // end is still seen.
    char buffer[kMaxPassword + 2];
    in.read(buffer, sizeof buffer);
    // A file shorter than the buffer sets the fail bit as well as eof, and that is the normal
    // case. Failing without eof means the file couldn't be opened or read.
    if (!in && !in.eof()) {
        error = "cannot read Redis password file " + path;
        return std::nullopt;
    }
    std::string text(buffer, static_cast<size_t>(in.gcount()));
    // A file without a newline is taken whole as its first line. The '\r' of a Windows line end is
    // dropped next, so it doesn't become part of the password.
    const size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || (end == std::string::npos && text.size() > kMaxPassword)) {
        error = "Redis password file " + path + (text.empty() ? ": the first line is empty" : ": the first line is too long");
        return std::nullopt;
    }
    for (const char c : text) {
        // The cast keeps bytes from 0x80 up, such as UTF-8 letters, from looking negative where
        // char is signed and being refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            error = "Redis password file " + path + ": the first line holds control characters";
            return std::nullopt;
        }
    }
    return text;
}

const char* RoomsUsage() {
    return "usage: tapsphere-rooms [--listen ADDR:PORT] [--secret-file FILE] [--instance N] [--stats SECONDS] "
           "[--verbose] [--redis HOST:PORT [--redis-password-file FILE] [--redis-optional]] [--address-rate N] "
           "[--address-searchers N] [--address-rooms N] [--prefix-searchers N] [--prefix-bits N] [--help]";
}

// The defaults are typed out by hand: the listen address and instance repeat the initialisers in
// RoomsOptions, and 4 rooms per address repeats RoomLimits. Change them together.
const char* RoomsHelp() {
    return "The room service of Tapsphere's two-player mode: pairs quick matches and keeps rooms.\n\n"
           "  --listen ADDR:PORT   UDP address to answer on (default 0.0.0.0:40000; port 0 picks a free one)\n"
           "  --secret-file FILE   shared secret: the file's first line (default: the build's)\n"
           "  --instance N         first part of room ids, N.K7MQ.3XPA.WN9H (default 1)\n"
           "  --stats SECONDS      print the counters every SECONDS\n"
           "  --verbose            print one line per pairing and room event\n"
           "  --redis HOST:PORT    keep the queue, pairings and rooms in Redis, shared with every instance\n"
           "                       that uses it; the UDP port is then shared too (SO_REUSEPORT)\n"
           "  --redis-password-file FILE  the Redis password: the file's first line\n"
           "  --redis-optional     Redis unreachable at start: run on in-memory tables with a warning\n"
           "  --address-rate N     requests a second allowed per source address (default 10, bursts of 2N)\n"
           "  --address-searchers N  quick-match searchers behind one address (default 16)\n"
           "  --address-rooms N    rooms owned from one address at once (default 4); pages behind --ws all\n"
           "                       speak from the service's own address\n"
           "  --prefix-searchers N   quick-match searchers from one network (default 64); raise it where a\n"
           "                       carrier puts many phones behind a few addresses of one block\n"
           "  --prefix-bits N      an address's network: its first N bits (default 24, 1..32). The phones\n"
           "                       talk IPv4 only; an IPv6 front would count its /56 the same way\n"
           "SIGINT or SIGTERM stop it after a last counters line.\n";
}

std::optional<RoomsOptions> ParseRoomsOptions(int argc, char** argv, std::string& error) {
    RoomsOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Takes the next argument and moves i past it, so a branch must call it only once. It
        // takes whatever comes next: in "--listen --verbose" the second word is read as the
        // address, and the flag fails. With no argument left it gives nullopt, which the branches
        // turn into ok = false.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        bool ok = true;
        if (flag == "--help" || flag == "-h") {
            // Parsing goes on after this, so a bad flag elsewhere on the line still makes the
            // whole call fail.
            o.help = true;
        } else if (flag == "--verbose") {
            o.verbose = true;
        } else if (flag == "--listen") {
            // v keeps the text alive outside the condition, and a missing value and an unparsable
            // one both end as nullopt. The numeric flags below follow the same pattern.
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
        } else if (flag == "--redis") {
            const auto redis = (v = value()) ? ParseRedisAddress(*v) : std::nullopt;
            ok = redis.has_value();
            if (ok) o.redis = *redis;
        } else if (flag == "--redis-password-file") {
            ok = (v = value()) && !v->empty();
            if (ok) o.redisPasswordFile = *v;
        } else if (flag == "--redis-optional") {
            o.redisOptional = true;
        } else if (flag == "--prefix-bits") {
            // The lower bound of 1 keeps 0 free to mean that the flag wasn't given; the allowance
            // flags below do the same.
            const auto n = (v = value()) ? ParseInt(*v, 1, 32) : std::nullopt;
            ok = n.has_value();
            if (ok) o.prefixBits = *n;
        } else if (flag == "--prefix-searchers") {
            const auto n = (v = value()) ? ParseInt(*v, 1, kMaxAddressAllowance) : std::nullopt;
            ok = n.has_value();
            if (ok) o.prefixSearchers = *n;
        } else if (flag == "--address-rate" || flag == "--address-searchers" || flag == "--address-rooms") {
            const auto n = (v = value()) ? ParseInt(*v, 1, kMaxAddressAllowance) : std::nullopt;
            ok = n.has_value();
            // The nested conditional picks the field itself, not a copy of its value, so the
            // assignment writes into o.
            if (ok) (flag == "--address-rate" ? o.addressRate : flag == "--address-rooms" ? o.addressRooms : o.addressSearchers) = *n;
        } else if (ParseWsFlag(flag, value, o.ws, ok)) {
        } else {
            // Reached only once ParseWsFlag has declined the flag too; a flag it accepts falls
            // through its empty branch to the shared check of ok below.
            error = "unknown flag " + flag;
            return std::nullopt;
        }
        // One check serves all the branches above. The message names the flag but doesn't repeat
        // the value.
        if (!ok) {
            error = "bad or missing value for " + flag;
            return std::nullopt;
        }
    }
    // Checked after the loop so that order doesn't matter: "--redis-optional --redis host:6379" is
    // fine. When both dependent flags lack --redis, the message names --redis-optional.
    if (!o.redis && (o.redisOptional || !o.redisPasswordFile.empty())) {
        error = o.redisOptional ? "--redis-optional needs --redis" : "--redis-password-file needs --redis";
        return std::nullopt;
    }
    // An empty string means the page-door flags agree with each other; otherwise the text is
    // itself the reason to report.
    if (const std::string ws = CheckWsOptions(o.ws); !ws.empty()) {
        error = ws;
        return std::nullopt;
    }
    return o;
}

}  // namespace ts
