#pragma once
// Parts the menu scenes outside the main scene share: their camera, canvas and tinted
// background with the decoration layer, the round back button, the coin counter and the
// popups' word on earning coins.
#include "content/ui_content.h"

namespace ts::menuscene {

inline constexpr Color kNavy{0.07f, 0.08f, 0.14f, 1};
inline constexpr Color kDeepTeal{0.04f, 0.12f, 0.16f, 1};
inline constexpr Color kPink{0.96f, 0.42f, 0.64f, 1};

struct SceneFrame {
    Object* canvas = nullptr;
    Image* background = nullptr;   // the sky above the water
    Camera* camera = nullptr;      // clears to the sky's colour, so a wave crest above its edge blends in
    Object* water = nullptr;       // placed for a camera at the origin looking along +z
};
// The camera, the canvas, the moving water below the interface and the sky band over it, from
// `skyFrom` (a share of the screen height from the bottom) to the top. The band ends above the
// water's far edge, so the waves show their own outline against the camera's matching colour.
SceneFrame BuildSceneFrame(World& world, Color background, float skyFrom);
// The round back button at the top left; Escape and pad B press it when nothing above it can.
ui::ButtonParts BackButton(World& world, Object* parent, std::string name);
// The coin counter at the top right; returns its label.
Text& CoinCounter(World& world, Object* parent);
// The not-enough-coins popups' line on coins earned by playing, with the seconds a coin takes.
Text& CoinsByPlaying(World& world, Object& parent, const ui::Place& place);

}  // namespace ts::menuscene
