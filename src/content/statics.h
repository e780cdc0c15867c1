#pragma once
// The test reset: every class's statics and the engine's log back to a new install's values.

namespace ts {

// Puts every Instance and static game field back to its first-start value, as on a new install.
// Tests call it before each case; nothing else of the game is global.
void ResetGameStatics();

}  // namespace ts
