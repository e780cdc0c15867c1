#include "content/statics.h"

#include "platform/engine/log.h"

namespace ts {

void ResetGameStatics() {
    Log::Reset();
}

}  // namespace ts
