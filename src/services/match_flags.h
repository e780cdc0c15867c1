#pragma once
// What the play and the two-player match logic share of a running match. The match logic owns
// these values and sets them; until it runs they say "no match", so solo play never sees them.
// It lives below both so that neither includes the other: the match logic reaches the play only
// through `play` (MatchPlay), and the play reaches the match logic only through the two reports.
#include "services/match_play.h"
#include "services/static_state.h"

#include <cstdint>
#include <functional>

namespace ts {

// Where this phone's two-player match is. The play reads only whether one runs.
enum class MatchPhase : uint8_t {
    Idle,          // menus, lobbies, after a match
    RematchWait,   // a quick duel's rematch was asked for; an answer or a search follows
    Countdown,     // a match start: the seconds to play run out
    Running,       // the match is played
    Verdict,       // the own attempt is over; its result waits for a silent opponent's mark
};

struct MatchFlags {
    struct Statics {
        MatchPhase matchPhase = MatchPhase::Idle;
        int succeeded = 0;                             // the match logic's own result: 1 this phone won
        std::function<void()> reportMatchEnd;          // the end-of-match report; empty: nothing to send
        std::function<void(int)> reportScore;          // every score change of the local attempt in two-player play
        MatchPlay* play = nullptr;                     // the main scene's play while it lives
    };
    static inline StaticState<Statics> statics{"MatchFlags"};
    static inline MatchPhase& matchPhase = statics.value.matchPhase;
    static bool Running() { return matchPhase == MatchPhase::Running; }
    static inline int& succeeded = statics.value.succeeded;
    static inline std::function<void()>& reportMatchEnd = statics.value.reportMatchEnd;
    static inline std::function<void(int)>& reportScore = statics.value.reportScore;
    static inline MatchPlay*& play = statics.value.play;

    // The play's isTwoPlayer; 0 while no main scene plays.
    static int PlayMode() { return play ? play->TwoPlayerFlag() : 0; }
};

}  // namespace ts
