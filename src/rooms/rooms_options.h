#pragma once
// Command-line flags of tapsphere-rooms.
#include "platform/net/endpoint.h"
#include "rooms/ws_options.h"

#include <optional>
#include <string>

namespace ts {

inline constexpr int kMaxRoomInstance = 999999;   // keeps a room id (room_id.h) within its 32 characters
inline constexpr int kMaxStatsSeconds = 86400;
inline constexpr int kMaxAddressAllowance = 1000000;

// Where the shared tables live: a host name or dotted address, and a port.
struct RedisAddress {
    std::string host;
    int port = 6379;
};

struct RoomsOptions {
    bool help = false;
    Endpoint listen{0, 40000};       // --listen ADDR:PORT (0.0.0.0:40000)
    std::string secretFile;          // --secret-file FILE
    int instance = 1;                // --instance N: the part of room ids before the dot
    int statsSeconds = 0;            // --stats SECONDS: a counters line this often; 0 never
    bool verbose = false;            // --verbose: a line per pairing and room event
    std::optional<RedisAddress> redis;   // --redis HOST:PORT: the tables live there, shared by instances
    std::string redisPasswordFile;   // --redis-password-file FILE: the password is its first line
    bool redisOptional = false;      // --redis-optional: Redis unreachable at start -> in-memory tables
    int addressRate = 0;             // --address-rate N: requests a second per source address (0: default)
    int addressSearchers = 0;        // --address-searchers N: searchers behind one address (0: default)
    int addressRooms = 0;            // --address-rooms N: rooms owned from one address (0: default)
    int prefixSearchers = 0;         // --prefix-searchers N: searchers from one network (0: default)
    int prefixBits = 0;              // --prefix-bits N: an address's network, its first N bits (0: default)
    WsOptions ws;                    // --ws and its flags: the door for pages
};

// nullopt and a one-line reason in error for an unknown flag or a bad value.
std::optional<RoomsOptions> ParseRoomsOptions(int argc, char** argv, std::string& error);
std::optional<Endpoint> ParseListenAddress(const std::string& text);   // "a.b.c.d:port", port 0..65535
std::optional<RedisAddress> ParseRedisAddress(const std::string& text);   // "host:port", port 1..65535
// The first line of the Redis password file; nullopt and a reason naming the file (never its
// content) when it cannot be read, is empty, too long or holds control characters.
std::optional<std::string> LoadRedisPassword(const std::string& path, std::string& error);
const char* RoomsUsage();
const char* RoomsHelp();

}  // namespace ts
