#pragma once
// What the play code reads of a running two-player match. The two-player match logic owns these
// values and sets them; until it runs they say "no match", so solo play never sees them.
#include <functional>

namespace ts {

struct MatchFlags {
    static inline float matchPhase = 0;                // 1 while a match runs
    static inline int succeeded = 0;                   // the match logic's own result: 1 this phone won
    static inline std::function<void()> reportMatchEnd;   // the end-of-match report; empty: nothing to send

    static void ResetStatics() {
        matchPhase = 0;
        succeeded = 0;
        reportMatchEnd = nullptr;
    }
};

}  // namespace ts
