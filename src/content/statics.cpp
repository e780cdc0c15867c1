// The test reset of everything static: the engine's log and every class's enrolled statics.
#include "content/statics.h"

#include "platform/engine/log.h"
#include "services/static_state.h"
#include "twoplayer/player_p2p_net.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/vexa_p2p_net.h"

namespace ts {

void ResetGameStatics() {
    Log::Reset();
    ResetAllStaticState();
    // The two-player classes hold a plain Instance of their own.
    VexaP2PNet::ResetStatics();
    PlayerP2PNet::ResetStatics();
    TwoPlayerEvents::ResetStatics();
}

}  // namespace ts
