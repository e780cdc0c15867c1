#pragma once
// The player's view settings, kept in the store: reduced motion (no camera shake, a softer
// flash) and the high-contrast, shape-coded palette of the play view. Only 1 turns one on: an
// edited store with anything else reads as off.
#include "platform/store/key_value_store.h"

namespace ts {

struct ViewSettings {
    static bool ReducedMotion(const KeyValueStore& prefs);
    static bool HighContrast(const KeyValueStore& prefs);
    static void SetReducedMotion(KeyValueStore& prefs, bool on);
    static void SetHighContrast(KeyValueStore& prefs, bool on);
};

}  // namespace ts
