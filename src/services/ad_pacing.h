#pragma once
// AdPacing: the plays counter ("playTimes") and the interstitial cadence, the rules of when an
// interstitial is due. The talk with the advertising service stays in GlobalHelper.
#include "services/static_state.h"

namespace ts {

class AdPacing {
public:
    struct Statics {
        int playCount = -1;                  // "playTimes" cached; below 0: not read yet
        int playsSinceInterstitial = -1;     // -1 until seeded by the first counted play
    };
    static inline StaticState<Statics> statics{"AdPacing"};

    static int GetPlayCount();
    static void Unseed();                    // the cadence starts again (advertising set-up)
    // One finished play: counter, pacing counter (seeded from the counter when `seed`), flushed.
    static void CountPlay(bool seed);
    static bool IsInterstitialDue();         // asked right after CountPlay
    static void InterstitialShown();         // an interstitial or a watched video restarts the cadence
};

}  // namespace ts
