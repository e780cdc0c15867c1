#pragma once
// VexaP2PNet: the two-player transport and room-service client of the main scene. This is its
// first shape: the operations the main scene's two-player buttons call, so the panels work end to
// end; the transport, the service protocol and the rooms fill them in later.
#include "platform/engine/object.h"
#include "platform/engine/ref.h"

#include <string>
#include <vector>

namespace ts {

class VexaP2PNet : public Component {
public:
    static inline Ref<VexaP2PNet> Instance;
    static void ResetStatics() { Instance = nullptr; }

    int matchMode = 0;                   // 0 quick match, 1 room play
    bool searching = false;              // a quick-match search is wanted
    bool isRoomOwner = false;
    int serviceState = 0;                // 0 not connected, 1 connected, -1 refused
    bool connected = false;
    std::string lastRoomId;              // the room joined last
    std::vector<std::string> peerEndpoints;   // the phones of the room or match

    void Connect();                      // service address and socket (the two-player entry)
    void CreateRoom();
    void JoinRoom();
    void ShareRoom();
    void EnterRoom();
    void ReopenRoom();
    void SendToPeer(const std::string& message, int target);   // -1: every peer
    bool HasPeers() const { return !peerEndpoints.empty(); }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace ts
