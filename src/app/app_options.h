#pragma once
// Command-line flags of the game.
#include <cstdint>
#include <optional>
#include <string>

namespace ts {

struct AppOptions {
    bool help = false, version = false;
    bool headless = false;
    bool developerMode = false;          // --dev: stand-ins answer at once
    std::string dataDirectory;           // --data-dir
    uint64_t seed = 0;                   // --seed; 0: from the clock
    bool seedGiven = false;
    int frames = -1;                     // --frames: stop after this many
    int windowWidth = 540, windowHeight = 960;
    bool fullscreen = false;
    int fps = 0;                         // --fps: cap; 0 follows vsync
    std::string screenshot;              // --screenshot: PNG of the last frame
    bool autoplay = false;               // --autoplay: the bot plays
    int attempts = 1;                    // --attempts with --autoplay --headless
    int world = -1, level = -1;          // --world / --level for the bot
    std::string language;                // --lang CODE
    std::string script;                  // --script FILE
    std::string secretFile;              // --secret-file FILE: its first line replaces the build's shared secret
    std::string rooms;                   // --rooms HOST[:PORT]: the room service; empty: the setting, else our own
    int p2pPort = 0;                     // --p2p-port N: "P2PPort" for this run
    bool logEvents = false;              // --log-events: one line per two-player event on stdout
    std::string replay;                  // --replay FILE: watch it (in a window) or check it (headless)
    int replaySpeed = 1;                 // --speed 1|2: the watching's pace
};

// nullopt and a message in `error` for an unknown flag or a bad value.
std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error);
const char* UsageLine();
const char* HelpText();

}  // namespace ts
