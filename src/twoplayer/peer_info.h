#pragma once
// PeerInfo: what one phone of the current room or match knows about another (or itself).
#include "platform/engine/ref.h"

#include <cstdint>
#include <string>

namespace ts {

class Object;

// Where a phone is in the room or match. The numbers are the ones the match logic always used; a
// peer's state never travels on the wire.
enum class PeerState : int8_t {
    Lobby = 0,      // in the lobby, or listed by the room
    Playing = 1,    // in a running match and still playing
    Won = 2,        // finished as winner
    Out = -1,       // out of the match
    Gone = -10,     // left the room, or no longer listed
};

struct PeerInfo {
    int index = 0;                  // position when added (the room list may set it again)
    std::string endpoint;           // "10.0.0.7,12128"
    int signedIn = 0;               // 1: the name comes from a game-services account
    std::string name = "#";         // "#": no name has arrived yet
    int lastHeard = 0;              // clockSeconds of the last verified message
    PeerState state = PeerState::Lobby;
    Ref<Object> avatar;
    int score = 0;
    int lastSeq = 0;
    float lastTime = 0;
    int claimedScore = 0;           // the last score claim taken in this match
    double claimedAt = -1;          // engine real time it was taken; -1: none yet in this match

    double heardAt = 0;             // engine real time of the last verified message

    // The seal (wire/peer_seal.h): the tokens its greetings offered, and once one of them opened a
    // sealed datagram from it, that one. A sealed peer's plain datagrams are dropped.
    static constexpr int kSealOffers = 4;
    uint64_t sealOffers[kSealOffers] = {};
    int sealOfferCount = 0;
    uint64_t sealToken = 0;
    bool sealed = false;
    int sealGreetingsSent = 0;
    double sealGreetedAt = -1e9;
    uint32_t lastPlainHash = 0;     // of the last plain message taken: the copy a seal comes with
    void ForgetSeal() {
        sealOfferCount = 0;
        sealToken = 0;
        sealed = false;
        sealGreetingsSent = 0;
        sealGreetedAt = -1e9;
    }
    bool Present() const { return state != PeerState::Gone; }
    bool InPlay() const { return state == PeerState::Playing || state == PeerState::Won; }   // not (yet) out
};

// "#Guest 03" until a name arrives; a signed-in name as it is; any other name behind a "#".
std::string DisplayName(const PeerInfo& peer);

}  // namespace ts
