#pragma once
// The 34 player characters ("sticks"), built from primitives: each a body, a head with a face,
// most with a hat; some leave particles, several carry a trail (role 1000). Every stick has an
// animator with the states "Idle", "Jump", "Spin" and "Wave" (triggers of the same names).
namespace ts {

class Resources;

inline constexpr int kStickModelCount = 34;
inline constexpr float kStickContactRadius = 0.38f;       // the sphere that touches dots and walls
inline constexpr float kStickContactHeight = 1.0f;       // its centre above the ground

void RegisterStickModels(Resources& resources);           // "3rd/Stick/Stick_0" .. "3rd/Stick/Stick_33"

}  // namespace ts
