#pragma once
// The main scene with the two-player transport on a recording network: the test scripts the
// service's answers and reads what the phone sent. Events and messages are collected.
#include "support/main_scene_fixture.h"
#include "platform/net/recording_network.h"
#include "support/game_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace ts {
class PeerTransport;
class MatchSession;
}  // namespace ts

namespace ts::test {

class TwoPlayerTest : public MainSceneTest {
protected:
    void BeforeStart() override;
    PeerTransport& net();
    MatchSession& match();
    RecordingNetwork& wire() { return *network_; }

    bool ConnectNow();                           // Connect, frames until it ends; true when connected
    void EnterTwoPlayer() ;                      // isTwoPlayer = 1
    void Peers(int others);                      // this phone as peer 0 and up to two others, direct
    void RunToPlay();                            // the countdown runs out, the level stands, play runs
    void StartDuel();                            // a quick duel with kPeerA from the service's answer on
    void Frames(int n);
    void FromService(const std::string& text);   // a reply arrives
    void FromPeer(const std::string& message, const Endpoint& from);   // a checked peer datagram arrives
    std::vector<std::string> RequestBodies();    // service requests sent since the last call, verified
    std::vector<RecordingNetwork::Sent> PeerSends();   // the other datagrams sent since the last call
    std::vector<std::string> Messages() const;   // "title|text" of each message shown
    std::vector<std::string> eventLines;

    static constexpr Endpoint kPeerA{0x0A000007u, 12128};   // 10.0.0.7
    static constexpr Endpoint kPeerB{0x0A000008u, 13000};   // 10.0.0.8

private:
    std::shared_ptr<RecordingNetwork> network_;
    std::vector<RecordingNetwork::Sent> sent_;
    void Collect();
};

}  // namespace ts::test
