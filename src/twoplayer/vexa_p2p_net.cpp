#include "twoplayer/vexa_p2p_net.h"

#include "platform/engine/instance_rule.h"

#include "platform/engine/world.h"

namespace ts {

void VexaP2PNet::Awake() {
    ClaimInstance(Instance, *this, InstanceLifetime::Scene);
}

void VexaP2PNet::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

// Until the transport exists nothing is sent and nothing connects: the lobby simply waits.
void VexaP2PNet::Connect() {}
void VexaP2PNet::CreateRoom() {
    matchMode = 1;
    isRoomOwner = true;
}
void VexaP2PNet::JoinRoom() {}
void VexaP2PNet::ShareRoom() {}
void VexaP2PNet::EnterRoom() {
    matchMode = 1;
    isRoomOwner = false;
}
void VexaP2PNet::ReopenRoom() { matchMode = 1; }
void VexaP2PNet::SendToPeer(const std::string& /*message*/, int /*target*/) {}

}  // namespace ts
