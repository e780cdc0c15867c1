#pragma once
// Parts the menu scenes outside the main scene share: their camera, canvas and tinted
// background with the decoration layer, the round back button and the coin counter.
#include "content/ui_content.h"

namespace ts::menuscene {

inline constexpr Color kNavy{0.07f, 0.08f, 0.14f, 1};
inline constexpr Color kDeepTeal{0.04f, 0.12f, 0.16f, 1};
inline constexpr Color kPink{0.96f, 0.42f, 0.64f, 1};

struct SceneFrame {
    Object* canvas = nullptr;
    Image* background = nullptr;
};
SceneFrame BuildSceneFrame(World& world, Color background);
// The round back button at the top left; Escape and pad B press it when nothing above it can.
ui::ButtonParts BackButton(World& world, Object* parent, std::string name);
// The coin counter at the top right; returns its label.
Text& CoinCounter(World& world, Object* parent);

}  // namespace ts::menuscene
