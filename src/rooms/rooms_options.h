#pragma once
// Command-line flags of tapsphere-rooms.
#include "platform/net/endpoint.h"

#include <optional>
#include <string>

namespace ts {

inline constexpr int kMaxRoomInstance = 999999;   // keeps a room id within its 32 characters
inline constexpr int kMaxStatsSeconds = 86400;

struct RoomsOptions {
    bool help = false;
    Endpoint listen{0, 40000};       // --listen ADDR:PORT (0.0.0.0:40000)
    std::string secretFile;          // --secret-file FILE
    int instance = 1;                // --instance N: the part of room ids before the dot
    int statsSeconds = 0;            // --stats SECONDS: a counters line this often; 0 never
    bool verbose = false;            // --verbose: a line per pairing and room event
};

// nullopt and a one-line reason in error for an unknown flag or a bad value.
std::optional<RoomsOptions> ParseRoomsOptions(int argc, char** argv, std::string& error);
std::optional<Endpoint> ParseListenAddress(const std::string& text);   // "a.b.c.d:port", port 0..65535
const char* RoomsUsage();
const char* RoomsHelp();

}  // namespace ts
