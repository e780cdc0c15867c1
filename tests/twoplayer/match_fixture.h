#pragma once
// A connected phone in two-player play on a recording network, with the few steps every match
// test takes: peers listed, a duel or a room match started and running, a peer's message
// received, the peer texts this phone sent.
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "platform/engine/engine.h"
#include "services/localization.h"
#include "services/localization_service.h"
#include "services/match_flags.h"
#include "twoplayer/match_session.h"
#include "twoplayer/two_player_fixture.h"
#include "twoplayer/peer_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ts::test {

class MatchTest : public TwoPlayerTest {
protected:
    void SetUp() override {
        TwoPlayerTest::SetUp();
        ASSERT_TRUE(ConnectNow());
        EnterTwoPlayer();
        RequestBodies();
    }

    void RunToPlay() {
        TwoPlayerTest::RunToPlay();
        Sent();
    }
    void StartDuel() {
        TwoPlayerTest::StartDuel();
        Sent();
    }
    void StartRoom() {
        Peers(2);
        net().matchMode = 1;
        net().isRoomOwner = true;
        net().roomState = RoomState::Open;
        match().StartRoomMatch();
        RunToPlay();
    }
    void Receive(const std::string& message, const Endpoint& from = kPeerA) {
        FromPeer(message, from);
        Frames(3);   // taken in and handled in the first, and whatever that starts runs on
    }
    std::vector<std::string> Sent() {   // peer texts without their check code
        std::vector<std::string> texts;
        for (const auto& s : PeerSends()) texts.push_back(s.datagram.substr(6));
        return texts;
    }
    // Seconds of play with peer A heard from all along, so its claims may have grown by then.
    void PlayWithPeerA(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 4); ++i) {   // a greeting every quarter of a second
            Receive("000");
            Frames(12);
        }
    }
    PeerInfo& PeerA() { return net().peers[1]; }
    int Events(const std::string& prefix) const {   // the events so far whose line starts so
        return static_cast<int>(std::count_if(eventLines.begin(), eventLines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    std::string Upper(const char* key) { return ToUpperInvariant(LocalizationService::Lookup(key)); }
};

}  // namespace ts::test
