// Reading and writing the view settings.
#include "services/view_settings.h"

#include "services/persisted_keys.h"

namespace ts {

bool ViewSettings::ReducedMotion(const KeyValueStore& prefs) { return prefs.Get(keys::kReducedMotion) == 1; }
bool ViewSettings::HighContrast(const KeyValueStore& prefs) { return prefs.Get(keys::kHighContrast) == 1; }
// The setters write 1 or 0, the pair the getters' test for 1 reads back, so off is stored as an
// explicit 0. None of them flushes; a caller that needs the value saved at once must call Flush
// itself.
void ViewSettings::SetReducedMotion(KeyValueStore& prefs, bool on) { prefs.Set(keys::kReducedMotion, on ? 1 : 0); }
void ViewSettings::SetHighContrast(KeyValueStore& prefs, bool on) { prefs.Set(keys::kHighContrast, on ? 1 : 0); }
bool ViewSettings::QuickRetry(const KeyValueStore& prefs) { return prefs.Get(keys::kQuickRetry) == 1; }
void ViewSettings::SetQuickRetry(KeyValueStore& prefs, bool on) { prefs.Set(keys::kQuickRetry, on ? 1 : 0); }

}  // namespace ts
