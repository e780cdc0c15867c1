// Reading the game's command-line flags.
#include "app/app_options.h"

#include "services/global_game_helper.h"
#include "twoplayer/service_address.h"

#include <fmt/format.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace ts {
namespace {

// Succeeds only if the whole text is one number. from_chars takes no leading space or plus sign,
// ignores the locale and reports a value too large for T as an error, leaving out as it was. Empty
// text fails too.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // Both tests are needed: for "60fps" from_chars reads 60 without an error but stops at the
    // "f", so only p == end refuses it.
    return ec == std::errc() && p == end;
}

// Splits at the first lower-case x: "540x960" gives 540 and 960. "540x" leaves an empty second
// half and "540x960x2" leaves "960x2", and ParseNumber refuses both. Each side must be 64 to
// 16384. w may already be written when h fails, so the caller must not use the two after a false.
bool ParseSize(std::string_view s, int& w, int& h) {
    const size_t x = s.find('x');
    return x != std::string_view::npos && ParseNumber(s.substr(0, x), w) && ParseNumber(s.substr(x + 1), h) &&
           w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
}

// Worlds past the last one have no levels and no place in "TotalLevel"; saving them would only
// grow the level file.
bool ParseWorld(std::string_view s, int& world, std::string& error) {
    // WorldCount itself is accepted, because 0 is taken by arcade and the worlds count from 1. A
    // refusal writes its own error, which ParseAppOptions then keeps instead of its general one.
    if (ParseNumber(s, world) && world >= 0 && world <= GlobalGameHelper::WorldCount) return true;
    error = fmt::format("--world takes 0 (arcade) to {}, not {}", GlobalGameHelper::WorldCount, s);
    return false;
}

// A single dash does not count, apart from -h, so a negative number such as "-5" still reaches the
// number parser as a value.
bool LooksLikeFlag(std::string_view s) { return s.starts_with("--") || s == "-h"; }

// Pairs that cannot both be followed, refused before anything starts.
bool CheckCombinations(const AppOptions& o, std::string& error) {
    // Runs once all the flags are read, so the order on the command line does not matter. The
    // first clash found is the one reported.
    if (o.headless && !o.screenshot.empty()) {
        error = "--screenshot needs a window: it cannot be used with --headless";
        return false;
    }
    if (o.autoplay && !o.script.empty()) {
        error = "--autoplay and --script both drive the game: use one of them";
        return false;
    }
    if (!o.replay.empty() && (o.autoplay || !o.script.empty())) {
        error = "--replay plays a recorded attempt: not with --autoplay or --script";
        return false;
    }
    return true;
}

}  // namespace

// This text and HelpText are kept by hand: a flag added to or changed in ParseAppOptions has to be
// changed in both. Unlike HelpText, this one ends without a newline.
const char* UsageLine() {
    return "usage: tapsphere [--help] [--version] [--headless] [--dev] [--data-dir DIR] [--seed N] [--frames N]\n"
           "                 [--window WxH] [--fullscreen] [--fps N] [--screenshot FILE] [--lang CODE] [--script FILE]\n"
           "                 [--secret-file FILE] [--rooms HOST[:PORT]] [--p2p-port N] [--log-events]\n"
           "                 [--autoplay [--attempts N] [--world W] [--level L]] [--replay FILE [--speed 2]]";
}

// The defaults named here, such as 540x960, are plain text and not read from AppOptions, so a
// changed default must be changed here as well.
const char* HelpText() {
    return "Tapsphere: tap to reverse the spin, collect the dots, never touch a wall.\n\n"
           "  --headless        run without a window (also when there is no display)\n"
           "  --dev             developer mode: videos complete at once, numbered screenshots, no game services\n"
           "  --data-dir DIR    where progress and settings are kept (default $XDG_DATA_HOME/tapsphere)\n"
           "  --seed N          seed of the random generator (same seed, same game)\n"
           "  --frames N        stop after N frames\n"
           "  --window WxH      window size in pixels (default 540x960)\n"
           "  --fullscreen      start in full screen (F11 toggles)\n"
           "  --fps N           cap the frame rate\n"
           "  --screenshot FILE write the last frame as a PNG (with --frames; needs a window)\n"
           "  --lang CODE       start in that language: the game's codes (EN, DE, ZH_TW, ...) or standard\n"
           "                    ones (en, de, ja, el, sv, zh-Hans, zh-Hant, pt-BR, ...), any case\n"
           "  --script FILE     run a script of 'SECONDS ACTION [ARG]' lines (not with --autoplay);\n"
           "                    'tap X,Y' presses at canvas units of the play area: X 0..1024 from its\n"
           "                    left edge, Y up from its bottom edge ('tap' alone: the middle)\n"
           "  --secret-file FILE  two-player secret: the file's first line (default: the build's)\n"
           "  --rooms HOST[:PORT]  two-player room service (default: the \"P2PRoomService\" setting, else the\n"
           "                    game's own on 127.0.0.1:40000, shared with other copies on this machine)\n"
           "  --p2p-port N      two-player UDP port for this run (sets \"P2PPort\" until the player picks one)\n"
           "  --log-events      print one line per two-player event: event NAME key=value ...\n"
           "  --autoplay        let the bot play; with --headless: --attempts N --world W --level L\n"
           "  --replay FILE     watch a recorded attempt (a tap: twice the speed, another: skip it); with\n"
           "                    --headless, run it again and print whether it comes to what it says\n"
           "  --speed 2         watch it at twice the speed\n"
           "\n"
           "Keys: Space, Enter or a tap: turn (and the highlighted button on home and result);\n"
           "  Escape: pause a run (again: resume, after a 3 s countdown), or leave a panel;\n"
           "  F11: full screen. The window losing the focus pauses a run as Escape does.\n"
           "  A window wider than 3:4 shows the game in a centred portrait column.\n";
}

// Reads left to right and stops at the first bad flag, returning no options at all. A repeated
// flag overwrites the earlier value: "--fps 30 --fps 60" gives 60. --help and --version only set a
// field, so a bad flag after them still fails the parse. error must come in empty, since a
// leftover text would be reported in place of "bad value".
std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            // "--data-dir --headless" lost its value: the next flag must not be taken for it.
            const std::string_view next = argv[i + 1];
            if (LooksLikeFlag(next)) {
                error = fmt::format("{} needs a value, not the flag {}", a, next);
                return false;
            }
            // Moves i on to the value, so that the loop does not read it as a flag: with "--fps"
            // at 1 and "60" at 2, the next turn starts at 3.
            out = argv[++i];
            return true;
        };
        std::string_view v;
        // Stays true for flags without a value. In the others && stops at the first failure, so
        // nothing is parsed or stored unless value() found an argument.
        bool ok = true;
        // Where a branch has a comma, the text is stored first and the part after the comma
        // decides: an empty argument is refused for files, the data directory and the language.
        // seedGiven is set by an assignment inside the condition, so only after the seed has
        // parsed. --rooms uses ParseServiceAddress just as a test and keeps the text as typed.
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--dev") o.developerMode = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--data-dir") ok = value(v) && (o.dataDirectory = std::string(v), !v.empty());
        else if (a == "--seed") ok = value(v) && ParseNumber(v, o.seed) && (o.seedGiven = true);
        else if (a == "--frames") ok = value(v) && ParseNumber(v, o.frames) && o.frames >= 0;
        else if (a == "--window") ok = value(v) && ParseSize(v, o.windowWidth, o.windowHeight);
        else if (a == "--fps") ok = value(v) && ParseNumber(v, o.fps) && o.fps > 0;
        else if (a == "--screenshot") ok = value(v) && (o.screenshot = std::string(v), !v.empty());
        else if (a == "--attempts") ok = value(v) && ParseNumber(v, o.attempts) && o.attempts > 0;
        else if (a == "--world") ok = value(v) && ParseWorld(v, o.world, error);
        else if (a == "--level") ok = value(v) && ParseNumber(v, o.level) && o.level >= 1;
        else if (a == "--lang") ok = value(v) && (o.language = std::string(v), !v.empty());
        else if (a == "--script") ok = value(v) && (o.script = std::string(v), !v.empty());
        else if (a == "--secret-file") ok = value(v) && (o.secretFile = std::string(v), !v.empty());
        else if (a == "--rooms") ok = value(v) && ParseServiceAddress(v) && (o.rooms = std::string(v), true);
        else if (a == "--p2p-port") ok = value(v) && ParseNumber(v, o.p2pPort) && o.p2pPort > 0 && o.p2pPort <= 65535;
        else if (a == "--log-events") o.logEvents = true;
        else if (a == "--replay") ok = value(v) && (o.replay = std::string(v), !v.empty());
        else if (a == "--speed") ok = value(v) && ParseNumber(v, o.replaySpeed) && (o.replaySpeed == 1 || o.replaySpeed == 2);
        else {
            error = "unknown flag " + std::string(a);
            return std::nullopt;
        }
        if (!ok) {
            // value() and ParseWorld have already said what is wrong; the general text is for the
            // rest, so "--fps 0" gives "bad value for --fps".
            if (error.empty()) error = "bad value for " + std::string(a);
            return std::nullopt;
        }
    }
    if (!CheckCombinations(o, error)) return std::nullopt;
    return o;
}

}  // namespace ts
