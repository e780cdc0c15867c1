#pragma once
// What the world, level and store scenes share: the coin balance changed without ever going
// below 0 or past the largest int, the four-digit coin label, the back keys and the entrances.
#include "platform/engine/engine.h"

#include <string>
#include <vector>

namespace ts {

// Changes the saved balance by `amount`, saturated to 0 .. INT_MAX; a balance read below 0 (a
// tampered save) counts as 0 at the next change. 0 changes nothing. Returns the new balance.
int ChangeCoinsSaturated(int amount);
std::string CoinLabelText(int coins);          // "{0:D4}" of the balance, never negative
// Escape, the phone's Back or pad B this frame: clicks the first button a finger could press now.
bool PressBackButton(const std::vector<Ref<Button>>& buttons);
// A part with a VexaTransformTween starts shrunk and eases out to its full size over `seconds`;
// one still growing starts again from small toward the same size. Parts without one stay as they are.
void GrowIn(Object* part, float seconds);

}  // namespace ts
