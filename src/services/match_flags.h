#pragma once
// What the play and the two-player match logic share of a running match. The match logic owns
// these values and sets them; until it runs they say "no match", so solo play never sees them.
// It lives below both so that neither includes the other.
#include <functional>

namespace ts {

struct MatchFlags {
    static inline float matchPhase = 0;                // 1 while a match runs
    static inline int succeeded = 0;                   // the match logic's own result: 1 this phone won
    static inline std::function<void()> reportMatchEnd;   // the end-of-match report; empty: nothing to send
    // The play of the main scene listens here for the match logic choosing two-player play; empty
    // while no main scene plays.
    static inline std::function<void()> chooseTwoPlayer;

    static void ResetStatics() {
        matchPhase = 0;
        succeeded = 0;
        reportMatchEnd = nullptr;
        chooseTwoPlayer = nullptr;
    }
};

}  // namespace ts
