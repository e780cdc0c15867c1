#pragma once
// The game's one palette: every named colour of the scenes, the play view, the advertising
// stand-in and the services' windows, as 0xRRGGBBAA, with the high-contrast play view beside it.
// The play view's colours keep apart by lightness first (sky darkest, then the ball, the walls,
// the dots), so they stay apart under the common colour-vision deficiencies as well; the palette
// test checks that under simulations of each.
#include <array>
#include <cstdint>

namespace ts::palette {

// ---- The interface ------------------------------------------------------------------------------
inline constexpr uint32_t kInk = 0xFFFFFFFF;             // text and icons
inline constexpr uint32_t kInkDim = 0xFFFFFFB8;          // captions
inline constexpr uint32_t kInkDark = 0x1A1A24FF;         // text on light bars
inline constexpr uint32_t kPrimary = 0x29C4ADFF;         // play, continue
inline constexpr uint32_t kSecondary = 0x1F2438FF;       // other buttons (opaque: the ball behind would make them hard to read)
inline constexpr uint32_t kCard = 0x141726FF;            // panels (opaque too)
inline constexpr uint32_t kMuted = 0x6B7080FF;           // the tint of a disabled button, opaque
inline constexpr uint32_t kShade = 0x0000008C;           // behind a panel
inline constexpr uint32_t kGold = 0xFFC938FF;            // coins, titles
inline constexpr uint32_t kWarm = 0xFF735CFF;            // warnings
inline constexpr uint32_t kButtonBlue = 0x459EF2FF;      // the message window's button
inline constexpr uint32_t kWindow = 0x212636FA;          // the message window
inline constexpr uint32_t kAdCard = 0x0F121AFF;          // the advertising stand-in's card
inline constexpr uint32_t kAdButton = 0x38404FFF;        // and its button
inline constexpr uint32_t kTextOutline = 0x0A0C18E6;     // the shadow under labels over the play view
inline constexpr uint32_t kTextPlate = 0x0A0C18A0;       // the plate under "tap to start"
inline constexpr uint32_t kBuy = 0xFF5A6EFF;             // the stick scene's buy button
inline constexpr uint32_t kWater = 0x2E8C9AFF;           // the intro's water sheet
inline constexpr uint32_t kStarlight = 0xCFE8FFFF;       // the background stars

// ---- The play view ------------------------------------------------------------------------------
struct PlayLook {                // one world's ball and cells
    uint32_t ball;               // the ground between the cells (the seams)
    uint32_t tile;               // the pad of each cell
    uint32_t wall;               // a wall's sides
    uint32_t wallCap;            // its top
    uint32_t dot;
};

struct PlayPalette {
    std::array<PlayLook, 4> worlds;          // arcade, meadow, desert, ice
    std::array<uint32_t, 8> skies;           // the per-run background colours
    uint32_t spark;                          // a collected dot's spark
    uint32_t sparkFade;
    uint32_t flash;                          // the crash's flash
    uint32_t trail, trailFade;
    uint32_t avatarRing;                     // under a peer's avatar
    bool shapeCoded;                         // dots as diamonds, walls with a bold cap of another hue
};

inline constexpr PlayPalette kStandard{
    .worlds = {{
        {0x34446AFF, 0x46598AFF, 0xFF5A6EFF, 0xC23A52FF, 0xFFF3C4FF},   // arcade: coral on blue-grey
        {0x245433FF, 0x2F6A42FF, 0xFFC845FF, 0xC48A1CFF, 0xFFF6D0FF},   // meadow: haystacks on green
        {0x4E3A24FF, 0x64492CFF, 0xFF6A4AFF, 0xC2412AFF, 0xFFF3C4FF},   // desert: brick on dark sand
        {0x23507EFF, 0x2F64A0FF, 0xFFB03BFF, 0xC77E14FF, 0xFFFFFFFF},   // ice: amber crystals on deep blue
    }},
    // Deep blues, violets and teals only: no olive, brown or grey that would muddy the walls.
    .skies = {0x141C3AFF, 0x22163FFF, 0x0E3340FF, 0x162A4CFF, 0x2E1538FF, 0x1B2350FF, 0x0B2E3EFF, 0x261A4AFF},
    .spark = 0xFFF176FF,
    .sparkFade = 0xFFB30000,
    .flash = 0xFFFFFFFF,
    .trail = 0xFFFFFFC0,
    .trailFade = 0x80D8FF00,
    .avatarRing = 0x80D8FFFF,
    .shapeCoded = false,
};

// One look for every world: black sky, a dark ball, orange walls with a bold blue cap (blue and
// orange stay apart for every colour vision, and a black cap vanished against the sky), white
// diamonds.
inline constexpr PlayLook kHighContrastLook{0x1E2740FF, 0x3A4668FF, 0xFF8C00FF, 0x1E3CFFFF, 0xFFFFFFFF};
inline constexpr PlayPalette kHighContrast{
    .worlds = {{kHighContrastLook, kHighContrastLook, kHighContrastLook, kHighContrastLook}},
    .skies = {0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF},
    .spark = 0xFFFFFFFF,
    .sparkFade = 0x00E5FF00,
    .flash = 0xFFFFFFFF,
    .trail = 0xFFFFFFE0,
    .trailFade = 0x00E5FF00,
    .avatarRing = 0x00E5FFFF,
    .shapeCoded = true,
};

inline constexpr const PlayPalette& PlayColours(bool highContrast) { return highContrast ? kHighContrast : kStandard; }

}  // namespace ts::palette
