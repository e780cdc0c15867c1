#pragma once
// A play asked for in another scene: picking a level (or the arcade world) in the world selection
// means "play it", so the main scene opens on that level ready for the first tap instead of on
// its home panel. The choice itself travels in the saved keys; this only says that the next main
// scene starts an attempt.
#include "services/static_state.h"

namespace ts {

struct PlayRequest {
    struct Statics {
        bool playOnArrival = false;
    };
    static inline StaticState<Statics> statics{"PlayRequest"};

    static void Ask() { statics.value.playOnArrival = true; }
    static bool Take() {   // once: the main scene after that opens on its home panel again
        const bool asked = statics.value.playOnArrival;
        statics.value.playOnArrival = false;
        return asked;
    }
};

}  // namespace ts
