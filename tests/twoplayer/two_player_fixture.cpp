/*
 * Puts a recording network under the transport and gives the tests both ends of it: replies and
 * peer messages are delivered as if they had arrived, and sent datagrams are taken out again.
 * Connecting comes first, since service replies need the endpoint it resolves. Deliveries take
 * effect in the frames run afterwards. Sent datagrams gather in one shared store, from which
 * service requests and peer sends are read separately.
 */
#include "twoplayer/two_player_fixture.h"

#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "services/match_flags.h"
#include "twoplayer/match_session.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/service_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ts::test {

void TwoPlayerTest::BeforeStart() {
    network_ = std::make_shared<RecordingNetwork>();
    // The factory hands out the fixture's own network, so wire() and the transport work on the
    // same object.
    PeerTransport::setup.makeNetwork = [n = network_] { return n; };
    TwoPlayerEvents::AddListener([this](std::string_view, std::string_view line) { eventLines.emplace_back(line); });
}

PeerTransport& TwoPlayerTest::net() { return *PeerTransport::Instance; }
MatchSession& TwoPlayerTest::match() { return *MatchSession::Instance; }

void TwoPlayerTest::Frames(int n) {
    for (int i = 0; i < n; ++i) game().Frame();
}

bool TwoPlayerTest::ConnectNow() {
    net().Connect();
    // The name lookup runs on a worker: frames go on, with a little wall time, until it ends.
    for (int i = 0; i < 2000 && net().NeedsRealTime() && !net().connected; ++i) {
        // Frames alone could use up the 2000 rounds before the worker ends; the sleeps give it at
        // least 0.4 s in total.
        game().Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Frames(2);
    return net().connected;
}

void TwoPlayerTest::EnterTwoPlayer() { play().isTwoPlayer = 1; }

// Clearing first makes the indices certain: 0 is this phone, 1 kPeerA, 2 kPeerB. Numbers above two
// add no more peers.
void TwoPlayerTest::Peers(int others) {
    net().ClearPeers();
    net().AddPeer("10.0.0.5,12128");   // this phone
    if (others > 0) net().AddPeer("10.0.0.7,12128");
    if (others > 1) net().AddPeer("10.0.0.8,13000");
    net().myIndex = 0;
    net().hostIndex = 0;
    net().directToPeers = true;
}

void TwoPlayerTest::RunToPlay() {
    RunUntil([] { return MatchFlags::Running(); }, 6);
    ASSERT_EQ(MatchFlags::matchPhase, MatchPhase::Running);
    RunUntil([this] { return play().playPhase == PlayPhase::Running; }, 2);
}

void TwoPlayerTest::StartDuel() {
    MatchFlags::matchPhase = MatchPhase::Idle;   // a match of an earlier case is left behind
    main().gameState = GameState::Over;
    Peers(1);
    net().matchMode = 0;
    net().matchSeed = "4242";
    // It takes no arguments, so peers, mode and seed must be in place before this call.
    match().BeginServiceMatch();
    RunToPlay();
}

void TwoPlayerTest::FromService(const std::string& text) {
    ASSERT_TRUE(net().serviceEndpoint);
    ASSERT_TRUE(network_->Deliver(text, *net().serviceEndpoint));
}

void TwoPlayerTest::FromPeer(const std::string& message, const Endpoint& from) {
    char datagram[kMaxDatagram];
    // Built with the transport's own keys, so the check code matches; tests of bad datagrams call
    // wire().Deliver directly.
    const size_t size = BuildPeerDatagram(net().Keys(), message, datagram);
    ASSERT_GT(size, 0u);
    ASSERT_TRUE(network_->Deliver({datagram, size}, from));
}

// TakeSent empties the network's record, so what one reader does not want must stay in sent_ for
// the other.
void TwoPlayerTest::Collect() {
    for (auto& s : network_->TakeSent()) sent_.push_back(std::move(s));
}

std::vector<std::string> TwoPlayerTest::RequestBodies() {
    Collect();
    std::vector<std::string> bodies;
    std::vector<RecordingNetwork::Sent> rest;
    for (auto& s : sent_) {
        if (net().serviceEndpoint && s.to == *net().serviceEndpoint) {
            const auto request = VerifyServiceRequest(net().Keys(), s.datagram);
            EXPECT_TRUE(request) << s.datagram;
            if (request) bodies.emplace_back(request->body);
        } else {
            rest.push_back(std::move(s));
        }
    }
    sent_ = std::move(rest);
    return bodies;
}

std::vector<RecordingNetwork::Sent> TwoPlayerTest::PeerSends() {
    Collect();
    std::vector<RecordingNetwork::Sent> peers, rest;
    for (auto& s : sent_) {
        // The seal's greetings are the transport's own business (tests of the seal look at them).
        const bool sealGreeting = s.datagram.size() == kCheckCodeLength + 20 && s.datagram.compare(kCheckCodeLength, 4, "000k") == 0;
        // Dropped for good: they go neither to the caller nor back into sent_.
        if (sealGreeting) continue;
        (net().serviceEndpoint && s.to == *net().serviceEndpoint ? rest : peers).push_back(std::move(s));
    }
    sent_ = std::move(rest);
    return peers;
}

std::vector<std::string> TwoPlayerTest::Messages() const {
    std::vector<std::string> out;
    for (const std::string& line : eventLines) {
        if (line.rfind("event message title=", 0) != 0) continue;
        const std::string rest = line.substr(std::string("event message title=").size());
        // "Error text=Service is 404!" splits at 5 into "Error|Service is 404!"; the 6 below is
        // the length of " text=". An empty title gives a line that starts with '|'.
        const size_t text = rest.find(" text=");
        out.push_back(rest.substr(0, text) + "|" + rest.substr(text + 6));
    }
    return out;
}

}  // namespace ts::test
