#pragma once
// PeerInfo: what one phone of the current room or match knows about another (or itself).
#include "platform/engine/ref.h"

#include <string>

namespace ts {

class Object;

struct PeerInfo {
    int index = 0;                  // position when added (the room list may set it again)
    std::string endpoint;           // "10.0.0.7,12128"
    int signedIn = 0;               // 1: the name comes from a game-services account
    std::string name = "#";         // "#": no name has arrived yet
    int lastHeard = 0;              // clockSeconds of the last verified message
    int state = 0;                  // 0 lobby, 1 playing, 2 winner, -1 out, -10 gone
    Ref<Object> avatar;
    int score = 0;
    int lastSeq = 0;
    float lastTime = 0;

    static constexpr int kGone = -10;
    bool Present() const { return state >= -9; }
};

// "#Guest 03" until a name arrives; a signed-in name as it is; any other name behind a "#".
std::string DisplayName(const PeerInfo& peer);

}  // namespace ts
