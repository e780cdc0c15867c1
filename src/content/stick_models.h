#pragma once
// The 34 player characters ("sticks"), built from primitives: each a body, a head with a face,
// most with a hat; some leave particles, several carry a trail (role 1000). Every stick has an
// animator with the states "Idle", "Jump", "Spin" and "Wave" (triggers of the same names).
#include <memory>
#include <string_view>

namespace ts {

class Resources;
struct AnimatorController;

inline constexpr int kStickModelCount = 34;
inline constexpr float kStickContactRadius = 0.38f;       // the sphere that touches dots and walls
inline constexpr float kStickContactHeight = 1.0f;       // its centre above the ground

inline constexpr const char* kRandomStickModelPath = "Zorvik/Prefabs/StickRandom";   // the random entry: a die
inline constexpr const char* kStickerModelPrefix = "Zorvik/Stickers/Sticker_";       // + two digits: the sticker sheet's models

// "3rd/Stick/Stick_0" .. "3rd/Stick/Stick_33", the same under the sticker prefix ("..._00"), the die.
void RegisterStickModels(Resources& resources);
// The sticks' motions with `state` first (the one an animator starts in), looping.
std::shared_ptr<const AnimatorController> StickAnimationsStartingWith(std::string_view state);

}  // namespace ts
