// The plays counter and the interstitial cadence.
#include "services/ad_pacing.h"

#include "platform/engine/engine.h"
#include "platform/store/key_value_store.h"
#include "services/persisted_keys.h"
#include "services/vexa_global_config.h"

namespace ts {

int AdPacing::GetPlayCount() {
    int& plays = statics.value.playCount;
    // A negative count means not read yet; the saved value is fetched then and kept in memory.
    if (plays < 0) plays = Get(Prefs(), keys::kPlayTimes);
    return plays;
}

void AdPacing::Unseed() { statics.value.playsSinceInterstitial = -1; }

void AdPacing::CountPlay(bool seed) {
    Statics& s = statics.value;
    s.playCount = GetPlayCount() + 1;
    // Seeding carries the cadence over from the saved count: play 17 at interval 5 gives 2, then 3
    // after the increment. Unseeded, -1 becomes 0.
    if (seed && s.playsSinceInterstitial == -1) s.playsSinceInterstitial = s.playCount % VexaGlobalConfig::Interval();
    s.playsSinceInterstitial += 1;
    Set(Prefs(), keys::kPlayTimes, s.playCount);
    Prefs().Flush();
}

bool AdPacing::IsInterstitialDue() {
    const int interval = VexaGlobalConfig::Interval();
    const Statics& s = statics.value;
    // Both conditions must hold: at interval 4, at least 7 plays in total and 4 since the last
    // interstitial.
    return static_cast<double>(s.playCount) > 1.5 * interval && s.playsSinceInterstitial >= interval;
}

void AdPacing::InterstitialShown() { statics.value.playsSinceInterstitial = 0; }

}  // namespace ts
