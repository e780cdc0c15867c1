#pragma once
// The player's view settings, kept in the store: reduced motion (no camera shake, a softer
// flash), the high-contrast, shape-coded palette of the play view, and quick retry (the result
// comes as soon as the crash has shown, and its restart starts the run in the same press). Only
// 1 turns one on: an edited store with anything else reads as off.
#include "platform/store/key_value_store.h"

namespace ts {

struct ViewSettings {
    static bool ReducedMotion(const KeyValueStore& prefs);
    static bool HighContrast(const KeyValueStore& prefs);
    static void SetReducedMotion(KeyValueStore& prefs, bool on);
    static void SetHighContrast(KeyValueStore& prefs, bool on);
    static bool QuickRetry(const KeyValueStore& prefs);
    static void SetQuickRetry(KeyValueStore& prefs, bool on);
};

}  // namespace ts
