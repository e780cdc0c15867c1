// The play view's palette keeps walls, dots, pads, the ball and the sky apart, also as eyes with
// the common colour-vision deficiencies see them: every pair that must be told apart stays a
// minimum CIELAB distance apart under the Machado (2009) simulations of full protanopia,
// deuteranopia and tritanopia, applied in linear RGB.
#include "build_settings/build_settings.h"
#include "build_settings/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace ts {
namespace {

using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;

struct Vision { const char* name; Matrix m; };
constexpr Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

Rgb Seen(uint32_t rgba, const Matrix& m) {
    const Rgb c{Linear(((rgba >> 24) & 255) / 255.0), Linear(((rgba >> 16) & 255) / 255.0), Linear(((rgba >> 8) & 255) / 255.0)};
    Rgb out{};
    for (size_t i = 0; i < 3; ++i) out[i] = std::clamp(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2], 0.0, 1.0);
    return out;
}

Rgb Lab(const Rgb& c) {   // linear sRGB to CIELAB, D65 white
    const double x = (0.4124 * c[0] + 0.3576 * c[1] + 0.1805 * c[2]) / 0.95047;
    const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    const double z = (0.0193 * c[0] + 0.1192 * c[1] + 0.9505 * c[2]) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Distance(uint32_t a, uint32_t b, const Matrix& m) {
    const Rgb p = Lab(Seen(a, m)), q = Lab(Seen(b, m));
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

struct Closest {
    double distance = 1e9;
    std::string pair;
};

// The closest of the pairs a player must tell apart, over every world, sky and vision.
Closest ClosestPair(const palette::PlayPalette& colours) {
    Closest worst;
    auto check = [&worst](uint32_t a, uint32_t b, const Vision& v, const std::string& what) {
        const double d = Distance(a, b, v.m);
        if (d < worst.distance) worst = {d, what + " (" + v.name + ")"};
    };
    for (const Vision& v : kVisions) {
        for (size_t w = 0; w < colours.worlds.size(); ++w) {
            const palette::PlayLook& l = colours.worlds[w];
            const std::string world = "world " + std::to_string(w) + ": ";
            check(l.wall, l.dot, v, world + "wall/dot");
            check(l.wall, l.tile, v, world + "wall/pad");
            check(l.dot, l.tile, v, world + "dot/pad");
            check(l.wall, l.ball, v, world + "wall/ball");
            check(l.dot, l.ball, v, world + "dot/ball");
            for (uint32_t sky : colours.skies) {
                check(l.wall, sky, v, world + "wall/sky");
                check(l.dot, sky, v, world + "dot/sky");
            }
        }
    }
    return worst;
}

constexpr double kMinimumDistance = 25;               // CIELAB units: clearly different at a glance
constexpr double kHighContrastMinimumDistance = 45;

TEST(Palette, WallsDotsPadsAndSkyStayApartUnderColourVisionDeficiencies) {
    const Closest standard = ClosestPair(palette::kStandard);
    EXPECT_GE(standard.distance, kMinimumDistance) << standard.pair;
    const Closest high = ClosestPair(palette::kHighContrast);
    EXPECT_GE(high.distance, kHighContrastMinimumDistance) << high.pair;
    EXPECT_TRUE(palette::kHighContrast.shapeCoded);
    EXPECT_FALSE(palette::kStandard.shapeCoded);
}

// The check itself: the game's earlier look (no pads, so the ball is the pad; brown walls on a
// green ball; olive and brown among the skies) fails it, and only a simulation sees why.
TEST(Palette, TheCheckRejectsTheEarlierConfusableLook) {
    palette::PlayPalette earlier = palette::kStandard;
    earlier.worlds = {{
        {0x3A4A6BFF, 0x3A4A6BFF, 0xFF5A6EFF, 0xFF5A6EFF, 0xFFF8D6FF},
        {0x3E7D4AFF, 0x3E7D4AFF, 0x8B5A2BFF, 0x8B5A2BFF, 0xFFF8D6FF},
        {0xC9A063FF, 0xC9A063FF, 0xB5452EFF, 0xB5452EFF, 0xFFF8D6FF},
        {0x9CC7DDFF, 0x9CC7DDFF, 0x3F6FB5FF, 0x3F6FB5FF, 0xFFF8D6FF},
    }};
    earlier.skies = {0x1E2A44FF, 0x3B1F4AFF, 0x14453DFF, 0x4A2A1CFF, 0x22384FFF, 0x46203AFF, 0x2D3F1EFF, 0x1C3A4AFF};
    const Closest worst = ClosestPair(earlier);
    EXPECT_LT(worst.distance, kMinimumDistance / 2) << worst.pair;
    EXPECT_NE(worst.pair.find("anopia"), std::string::npos) << worst.pair;

    palette::PlayPalette normalOnly = palette::kStandard;   // apart for normal vision, one for a deuteranope
    normalOnly.worlds[1].wall = 0xD05A50FF;
    normalOnly.worlds[1].tile = 0x6A8A3CFF;
    const Closest redGreen = ClosestPair(normalOnly);
    EXPECT_LT(redGreen.distance, kMinimumDistance) << redGreen.pair;
    EXPECT_NE(redGreen.pair.find("world 1: wall/pad"), std::string::npos) << redGreen.pair;
}

TEST(Palette, TheBackgroundColoursAreThePalettesSkies) {
    const std::vector<RgbaColor>& skies = DefaultBuildSettings().backgroundColors;
    ASSERT_EQ(skies.size(), palette::kStandard.skies.size());
    for (size_t i = 0; i < skies.size(); ++i) {
        const RgbaColor want = RgbaColor::FromRgba(palette::kStandard.skies[i]);
        EXPECT_FLOAT_EQ(skies[i].r, want.r) << i;
        EXPECT_FLOAT_EQ(skies[i].g, want.g) << i;
        EXPECT_FLOAT_EQ(skies[i].b, want.b) << i;
        EXPECT_FLOAT_EQ(skies[i].a, 1) << i;
    }
}

}  // namespace
}  // namespace ts
