#pragma once
// Questions about the interface as a player sees it: is this button there to be pressed right now,
// and which button shows a given translated key. The keys and pads, and the script runner, press
// only what a finger could.
#include "platform/engine/engine.h"

#include <string_view>

namespace ts {

Vec2 ButtonCentre(const Button& button);           // canvas units
// Enabled, shown, not scaled away and the topmost element at its centre.
bool IsClickableNow(const Button& button);
// The clickable button whose label (on it or below it) shows the translated key; else nullptr.
Button* FindButtonByKey(const World& world, std::string_view key);
// The clickable button on the named object (or above it); else nullptr.
Button* FindButtonByName(const World& world, std::string_view name);

}  // namespace ts
