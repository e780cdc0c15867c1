// The test reset of everything static: the engine's log and every class's enrolled statics.
#include "content/statics.h"

#include "platform/engine/log.h"
#include "services/static_state.h"

namespace ts {

void ResetGameStatics() {
    Log::Reset();
    ResetAllStaticState();
}

}  // namespace ts
