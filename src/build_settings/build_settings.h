#pragma once
// The values that make one build of the game: keys, secrets, texts, links and the palette.
// Every copy of the game (and the room service) must agree on the hash seed, the record salt
// and the shared secret, so they live here with their defaults instead of inside the logic.
#include "build_settings/palette.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ts {

inline constexpr int kDefaultLocalPort = 12128;     // two-player UDP port, also the "P2PPort" default
inline constexpr int kDefaultServicePort = 40000;   // room service UDP port

struct RgbaColor {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    static constexpr RgbaColor FromHex(uint32_t rgb) {   // 0xRRGGBB, opaque
        return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, 1.f};
    }
    static constexpr RgbaColor FromRgba(uint32_t rgba) {   // 0xRRGGBBAA, as the palette writes them
        return {((rgba >> 24) & 0xFF) / 255.f, ((rgba >> 16) & 0xFF) / 255.f, ((rgba >> 8) & 0xFF) / 255.f, (rgba & 0xFF) / 255.f};
    }
};

std::vector<RgbaColor> PaletteSkies();   // the standard play view's skies

struct LanguageText {           // a text for one game language (code as in the localisation table)
    std::string language;
    std::string text;
};

struct BuildSettings {
    std::string packId = "tapsphere-pack-1";        // level-pack text: part of every level description and of the level-file checksum
    std::string packTextA = "tapsphere-pack-1";     // first text packId can take
    std::string packTextB = "tapsphere-pack-2";     // second text packId can take
    std::string recordSalt = "q7Rz2Kw";             // 7 characters appended before a record's check digits
    uint32_t hashSeed = 0x7A5B3C1Du;                // seed of the game's one XxHash32 (the room service uses it too)
    std::string sharedSecret = "Tsp9Kq2Lm4X";       // 11 letters and digits mixed into service tags and peer check codes
    std::string serviceHost = "127.0.0.1";          // room service host name, resolved at connect
    int servicePort = kDefaultServicePort;          // room service UDP port
    int localPort = kDefaultLocalPort;              // two-player UDP port when "P2PPort" is missing
    std::string serviceIdPrefix = "tsp.";           // prefix of generated leaderboard ids: product code and a full stop
    int levelReportThreshold = 0;                   // a completed level above it goes to leaderboard 1
    std::string adPublisherId = "5f3c9a0e7b2d4c1a8e6f0b3d9c2a7e41";   // advertising account (32 hex digits)
    std::vector<RgbaColor> backgroundColors = PaletteSkies();   // main scene background palette
    std::string makerPageLink = "https://tapsphere.example/";           // the maker's page (intro scene)
    std::string musicCreditsLink = "https://tapsphere.example/music";   // the music credits page (intro scene)
    // Store page: entry 1 on Android, entry 0 everywhere else; this build runs on the desktop,
    // so entry 0 is the desktop page rather than a phone's store.
    std::vector<std::string> storeLinks = {"https://tapsphere.example/desktop", "https://tapsphere.example/store/android"};
    std::string shareText = "Tapsphere - one tap, one spinning world!";   // share text when no language entry matches
    std::vector<LanguageText> shareTexts;           // share text per language
};

// The build's own settings. Code that needs them takes a const BuildSettings& so a test can
// pass its own.
const BuildSettings& DefaultBuildSettings();

}  // namespace ts
