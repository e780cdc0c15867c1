// The transport on a recording network: connecting, the port setting, the envelopes, routing,
// admission of room members, identities and display names.
#include "services/match_flags.h"
#include "gameplay/player_controller.h"
#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "platform/net/udp_network.h"
#include "platform/store/key_value_store.h"
#include "services/persisted_keys.h"
#include "twoplayer/match_session.h"
#include "twoplayer/two_player_fixture.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/service_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ts::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Host addresses are written with the first octet in the top byte, so 0x0A000001 is 10.0.0.1. The
// envelope expected below is a tag and a nonce, then fields joined by '&', among them this phone's
// address and port, and last the message itself, "000".
TEST_F(TwoPlayerTest, ConnectResolvesOpensAndReportsTheServiceRequestEnvelope) {
    wire().SetHost("rooms.test", 0x0A000001u);
    net().serviceHost = "rooms.test";
    ASSERT_TRUE(ConnectNow());
    EXPECT_EQ(net().serviceState, ServiceState::Reachable);
    EXPECT_EQ(net().serviceAddress, "10.0.0.1");
    EXPECT_EQ(net().localAddress, "10.0.0.5");
    EXPECT_EQ(wire().LocalEndpoint()->port, 12128);
    EXPECT_THAT(eventLines, ::testing::Contains("event connected service=10.0.0.1:40000 port=12128"));
    net().SendToService("000");
    // No frame runs between SendToService and this read, so a request leaves at once, while peer
    // messages wait for the next frame (see SentTo). The size of one also shows that connecting
    // put no datagram of its own on the wire.
    const auto sent = wire().TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, (Endpoint{0x0A000001u, 40000}));
    EXPECT_EQ(sent[0].datagram.substr(kTagLength + kNonceLength), "0&10.0.0.5&12128&000");
    EXPECT_TRUE(VerifyServiceRequest(net().Keys(), sent[0].datagram));
    // Connected: a second Connect leaves the socket alone.
    const int opens = wire().OpenCalls();
    ASSERT_TRUE(ConnectNow());
    EXPECT_EQ(wire().OpenCalls(), opens);
}

// "--p2p-port 0": the system picks a free port, and the service and the log are told which, so a
// test never frees a port only to bind it again while another process may take it.
class SystemPortTest : public TwoPlayerTest {
protected:
    // The base must run first: it installs the recording network's factory, which the next line
    // replaces with real sockets. In these tests wire() is therefore not the network the transport
    // uses; net().network() is.
    void BeforeStart() override {
        TwoPlayerTest::BeforeStart();
        PeerTransport::setup.makeNetwork = [] { return std::make_shared<UdpNetwork>(); };
        PeerTransport::setup.systemPort = true;
    }
};

TEST_F(SystemPortTest, PortZeroBindsAFreePortAndTellsWhichOne) {
    UdpNetwork other;   // another copy holds the usual port
    std::string error;
    // Before connecting, localPort still holds the usual port, which is why it can be used to
    // occupy that port here. After ConnectNow it holds the port the system picked, so it has to be
    // read again.
    ASSERT_TRUE(other.Open({0, static_cast<uint16_t>(net().localPort)}, [](std::span<const char>, const Endpoint&) {}, error)) << error;
    net().serviceHost = "127.0.0.1";
    ASSERT_TRUE(ConnectNow());
    const int port = net().localPort;
    ASSERT_GT(port, 0);
    ASSERT_TRUE(net().network().LocalEndpoint());
    EXPECT_EQ(net().network().LocalEndpoint()->port, port);
    EXPECT_THAT(eventLines, ::testing::Contains("event connected service=127.0.0.1:40000 port=" + std::to_string(port)));
}

// Another window taking the focus must not stop a copy that the service and the others wait on.
TEST_F(TwoPlayerTest, TheGameAsksToRunOnUnfocusedWhileInTwoPlayerModeWithItsSocketOpen) {
    // The flag is looked at only after a frame has run, here and after each later change. This
    // first frame shows it is off before there is a socket or a two-player mode.
    Frames(1);
    EXPECT_FALSE(E().time.keepRunningUnfocused);
    ASSERT_TRUE(ConnectNow());
    EnterTwoPlayer();
    Frames(1);
    EXPECT_TRUE(E().time.keepRunningUnfocused);
    play().isTwoPlayer = 0;   // back home
    Frames(1);
    EXPECT_FALSE(E().time.keepRunningUnfocused);
    EnterTwoPlayer();
    Frames(1);
    // The mode is still on at this point, so it is the closed socket that turns the flag off; the
    // step before turned it off by the mode with the socket open.
    net().Shutdown();
    Frames(1);
    EXPECT_FALSE(E().time.keepRunningUnfocused);
}

// A browser's network cannot wait and has no threads: it is asked on each frame until it knows.
TEST_F(TwoPlayerTest, ANetworkThatAnswersAtOnceIsAskedEachFrameUntilItKnows) {
    wire().SetHost("rooms.test", 0x0A000001u);
    wire().SetAnswersAtOnce(3);
    net().serviceHost = "rooms.test";
    ASSERT_TRUE(ConnectNow());
    EXPECT_EQ(net().serviceAddress, "10.0.0.1");
    // Three calls that do not know yet and a fourth that brings the address: 3 + 1 = 4.
    EXPECT_EQ(wire().ResolveCalls(), 4);
    EXPECT_FALSE(wire().ResolvedOffTheCallingThread());
}

TEST_F(TwoPlayerTest, AnUnresolvableServiceSaysItIsGoneOnce) {
    LogCapture log;
    Log::SetLevel(LogLevel::Debug);
    net().serviceHost = "nowhere.test";
    EXPECT_FALSE(ConnectNow());
    // ElementsAre wants exactly one message, although ConnectNow runs further frames after the
    // failure: a message repeated on each frame would fail here.
    EXPECT_THAT(Messages(), ElementsAre("Error|Service is 404!"));
    // Contains compares whole lines, so the trailing space belongs to the expected text and
    // nothing, such as the host name, may follow it.
    EXPECT_THAT(log.lines, ::testing::Contains("Could not get IP for server URL "));
    EXPECT_EQ(net().serviceState, ServiceState::NotConnected);
    EXPECT_FALSE(net().SocketOpen());
}

TEST_F(TwoPlayerTest, APortInUseIsReportedUnlessTheGameMayTakeTheNextFreeOne) {
    wire().SetPortInUse(12128);
    EXPECT_FALSE(ConnectNow());
    EXPECT_THAT(Messages(), ElementsAre("ERROR|Can't build service.Please try to reset your port: 12128"));
    EXPECT_EQ(net().serviceState, ServiceState::NotConnected);

    // A second copy on this machine, the player never having chosen a port: the next one.
    eventLines.clear();
    // With 12128 still taken and 12129 taken as well, the search has to pass two ports and ends on
    // 12130. The port field must follow, since the player reads the port there.
    PeerTransport::setup.nextFreePort = true;
    wire().SetPortInUse(12129);
    ASSERT_TRUE(ConnectNow());
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_EQ(wire().LocalEndpoint()->port, 12130);
    EXPECT_EQ(net().localPort, 12130);
    EXPECT_EQ(match().portField->text, "12130");

    // A port the player chose keeps its message.
    net().Shutdown();
    eventLines.clear();
    // nextFreePort is still true from the case above, so the saved key alone makes the difference.
    // The message names 12128, the saved port, not the 12130 that was in use a moment ago.
    Prefs().SetInt(keys::kP2PPort.name, 12128);
    EXPECT_FALSE(ConnectNow());
    EXPECT_THAT(Messages(), ElementsAre("ERROR|Can't build service.Please try to reset your port: 12128"));
}

TEST_F(TwoPlayerTest, PortTextsThatAreNoPortShowTheHintAndAPortIsStoredAndReconnects) {
    // The list mixes texts that are not numbers, zeros, a negative, a number too short and one
    // above 65535, the highest UDP port. Events are cleared on each round because Messages() reads
    // everything collected so far.
    for (const char* text : {"0", "12", "abc", "99999", "000", "-123", ""}) {
        SCOPED_TRACE(text);
        eventLines.clear();
        net().ApplyPortText(text);
        EXPECT_THAT(Messages(), ElementsAre("|Port Must Unique and != 0, like: 12128"));
        EXPECT_FALSE(Prefs().HasKey(keys::kP2PPort.name));
    }
    ASSERT_TRUE(ConnectNow());
    net().ApplyPortText("40001");
    EXPECT_EQ(Prefs().GetInt(keys::kP2PPort.name, 0), 40001);
    // The socket need not have moved when ApplyPortText returns, so connecting is repeated until
    // the new port shows. If the 200 rounds run out, the expectation after the loop reports it.
    for (int i = 0; i < 200 && wire().LocalEndpoint()->port != 40001; ++i) ConnectNow();
    EXPECT_EQ(wire().LocalEndpoint()->port, 40001);
    EXPECT_TRUE(net().connected);
}

TEST_F(TwoPlayerTest, ThePortFieldShowsTheSavedPortAndEndsInThePortSetting) {
    ASSERT_TRUE(match().portField);
    EXPECT_EQ(match().portField->text, "12128");
    TextField& field = *match().portField;
    field.text = "12";
    // Setting the text runs no handler in this test, so the end of the edit is called by hand. The
    // hint that follows is the one ApplyPortText gives for "12".
    field.onEndEdit(field.text);
    EXPECT_THAT(Messages(), ElementsAre("|Port Must Unique and != 0, like: 12128"));
}

// ---- Routing ---------------------------------------------------------------------------------------

class RoutingTest : public TwoPlayerTest {
protected:
    // The order of the calls fixes the indices the tests rely on: 0 is this phone, 1 is kPeerA and
    // 2 is kPeerB. The last call empties the record of sent datagrams, so that SentTo starts from
    // nothing.
    void SetUp() override {
        TwoPlayerTest::SetUp();
        ASSERT_TRUE(ConnectNow());
        net().AddPeer("10.0.0.5,12128");   // this phone
        net().AddPeer("10.0.0.7,12128");
        net().AddPeer("10.0.0.8,13000");
        net().myIndex = 0;
        PeerSends();
    }
    // Sends one message and returns the endpoints it went to, in sending order. It first checks
    // that nothing leaves before a frame has run, then that each datagram is the check code
    // followed by the unchanged text.
    std::vector<Endpoint> SentTo(const std::string& text, int target, const std::string& endpoint = {}) {
        net().SendToPeer(text, target, endpoint);
        EXPECT_THAT(PeerSends(), IsEmpty()) << "sent before the next frame";
        Frames(1);
        std::vector<Endpoint> to;
        for (const auto& s : PeerSends()) {
            EXPECT_EQ(s.datagram, net().PeerCheckCode(text) + text);
            to.push_back(s.to);
        }
        return to;
    }
};

// Target -2 goes to the endpoint given as text, and a text without a numeric port sends nothing.
// In direct mode -1 means each other peer that is not Gone, and an index means that peer, even
// this phone itself. Otherwise the message goes to the host, whatever the target.
TEST_F(RoutingTest, TheFourRulesInTheirOrder) {
    const Endpoint me{0x0A000005u, 12128};
    EXPECT_THAT(SentTo("000", -2, "10.0.0.9,4000"), ElementsAre(Endpoint{0x0A000009u, 4000}));
    EXPECT_THAT(SentTo("000", -2, "10.0.0.9"), IsEmpty());
    EXPECT_THAT(SentTo("000", -2, "10.0.0.9,port"), IsEmpty());

    net().directToPeers = true;
    EXPECT_THAT(SentTo("100" "3", -1), ElementsAre(kPeerA, kPeerB));
    net().peers[1].state = PeerState::Gone;
    EXPECT_THAT(SentTo("1003", -1), ElementsAre(kPeerB));
    net().peers[1].state = PeerState::Out;   // out of the match, still present
    EXPECT_THAT(SentTo("1003", -1), ElementsAre(kPeerA, kPeerB));
    EXPECT_THAT(SentTo("004", 2), ElementsAre(kPeerB));
    EXPECT_THAT(SentTo("004", 0), ElementsAre(me));
    // Three peers have the indices 0 to 2, so 3 names no one and nothing is sent.
    EXPECT_THAT(SentTo("004", 3), IsEmpty());

    net().directToPeers = false;
    net().hostIndex = 1;
    EXPECT_THAT(SentTo("0011.00000", -1), ElementsAre(kPeerA));
    // The target is kPeerB, yet the datagram goes to kPeerA, because entry 1 is the host.
    EXPECT_THAT(SentTo("0011.00000", 2), ElementsAre(kPeerA));
    net().hostIndex = 3;
    EXPECT_THAT(SentTo("0011.00000", 0), IsEmpty());
}

// ---- Receiving ---------------------------------------------------------------------------------

TEST_F(RoutingTest, VerifiedMessagesFromListedPeersReachTheInboxWithTheirIndex) {
    // An old time is put in first, so that the later comparison with the clock proves that the
    // message from kPeerB refreshed it.
    net().peers[2].lastHeard = 5;
    FromPeer("1101,0", kPeerB);
    FromPeer("000", kPeerA);
    FromPeer("003" "0,Zed", {0x0A000063u, 1});   // unlisted: ignored
    std::string forged = "999999" "1101,0";
    // The real check code could happen to be 999999; changing its first digit then keeps the
    // forged one wrong under any key.
    if (forged.substr(0, 6) == net().PeerCheckCode("1101,0")) forged[0] = '8';
    wire().Deliver(forged, kPeerB);                  // wrong check code: dropped
    // The check code takes six characters, which leaves only two for a message.
    wire().Deliver("12345678", kPeerB);              // too short
    Frames(1);
    EXPECT_EQ(net().peers[2].lastHeard, PeerTransport::clockSeconds);
    EXPECT_EQ(net().peers.size(), 3u);
    EXPECT_THAT(eventLines, ::testing::Contains("event greeting from=10.0.0.7,12128"));
    // The match session took them in this frame's network-in phase: nothing waits.
    EXPECT_TRUE(net().events.Empty());
    EXPECT_EQ(match().opponentScore, 1) << "the score report was handled in the frame it arrived before";
}

// Mode, ownership and the two-player flag stay set throughout, while the room state and then the
// match phase stand in the way. The list must stay at three until both allow the newcomer, who
// then gets the next index, 3.
TEST_F(RoutingTest, AnOpenRoomAdmitsANewSenderAsTheNextPeerAndOnlyThen) {
    const Endpoint newcomer{0x0A00000Au, 5555};
    net().matchMode = 1;
    net().isRoomOwner = true;
    net().roomState = RoomState::Guest;   // not taking members
    play().isTwoPlayer = 1;
    FromPeer("0100,Ann", newcomer);
    Frames(1);
    EXPECT_EQ(net().peers.size(), 3u);

    net().roomState = RoomState::Open;
    MatchFlags::matchPhase = MatchPhase::Countdown;   // countdown: no admission
    FromPeer("0100,Ann", newcomer);
    Frames(1);
    EXPECT_EQ(net().peers.size(), 3u);

    MatchFlags::matchPhase = MatchPhase::Idle;
    FromPeer("0030,Ann", newcomer);
    Frames(2);   // admitted in the first frame, its "003" handled in the next
    ASSERT_EQ(net().peers.size(), 4u);
    EXPECT_EQ(net().peers[3].endpoint, "10.0.0.10,5555");
    EXPECT_EQ(net().peers[3].index, 3);
    EXPECT_EQ(net().peers[3].name, "Ann");   // its "003" was handled once admitted
}

// ---- Identities and names ------------------------------------------------------------------------

TEST_F(RoutingTest, IdentitiesAreAppliedRememberedAndShown) {
    match().ApplyIdentity("1,Ann", 1);
    EXPECT_EQ(net().peers[1].name, "Ann");
    EXPECT_EQ(net().peers[1].signedIn, 1);
    EXPECT_EQ(DisplayName(net().peers[1]), "Ann");
    match().ApplyIdentity("0,Ann", 1);
    EXPECT_EQ(DisplayName(net().peers[1]), "#Ann");
    // The lookup returns the text as it was last applied, flag included, and "#" for an endpoint
    // that has none.
    EXPECT_EQ(net().LookupIdentity("10.0.0.7,12128"), "0,Ann");
    EXPECT_EQ(net().LookupIdentity("10.0.0.99,1"), "#");

    // Twenty letters are cut to the first 15, and ".." marks the cut.
    match().ApplyIdentity("0,ABCDEFGHIJKLMNOPQRST", 2);
    EXPECT_EQ(net().peers[2].name, "ABCDEFGHIJKLMNO..");
    // '<' and '>' each become one space, hence the space at the front and the one before the x.
    match().ApplyIdentity("0,<color=red>x", 2);   // markup from the wire is not markup here
    EXPECT_EQ(net().peers[2].name, " color=red x");

    // Texts that are no identity change nothing.
    for (const char* bad : {"", "Ann", "7,Ann", "x,Ann"}) match().ApplyIdentity(bad, 1);
    // The list ends at index 2, so 3 and -1 are both outside it and must be ignored.
    match().ApplyIdentity("0,Bob", 3);
    match().ApplyIdentity("0,Bob", -1);
    EXPECT_EQ(net().peers[1].name, "Ann");

    // A peer re-added later takes the identity remembered for its endpoint.
    net().ClearPeers();
    // With myIndex at 5, the entry added next at index 0 is not this phone's own, which would take
    // its name from the name field instead.
    net().myIndex = 5;
    net().AddPeer("10.0.0.7,12128");
    EXPECT_EQ(net().peers[0].name, "Ann");
}

TEST_F(TwoPlayerTest, DisplayNamesAndSanitizedNames) {
    // A fresh PeerInfo has index 0 and counts as unnamed, as does an empty name. The guest number
    // is the index padded to two digits, and '#' marks a peer that is not signed in.
    PeerInfo peer;
    EXPECT_EQ(DisplayName(peer), "#Guest 00");
    peer.index = 3;
    peer.name = "";
    EXPECT_EQ(DisplayName(peer), "#Guest 03");
    peer.name = "Ann";
    EXPECT_EQ(DisplayName(peer), "#Ann");
    peer.signedIn = 1;
    EXPECT_EQ(DisplayName(peer), "Ann");
    // Each of the nine characters becomes one space, so the length stays the same. Several of them
    // separate fields on the wire: ',' in identities and endpoints, '|' in peer lists, '&' in
    // service requests.
    EXPECT_EQ(MatchSession::SanitizeName("a,b<c>d#e&f|g\th\ni\rj"), "a b c d e f g h i j");
}

TEST_F(TwoPlayerTest, OwnEntryTakesTheNameFieldAndPeersStartUnnamed) {
    match().nameField->text = "Me, Myself";
    net().AddPeer("10.0.0.5,12128");
    net().AddPeer("10.0.0.7,12128");
    net().AddPeer("no comma");
    ASSERT_EQ(net().peers.size(), 2u);
    // The comma turns into a space beside the one already there, which gives two.
    EXPECT_EQ(net().peers[0].name, "Me  Myself");
    EXPECT_EQ(net().peers[1].name, "#");
    EXPECT_EQ(net().peers[1].index, 1);
    // The empty piece after the last '|' adds no peer: two entries and two new ones make four.
    net().AddPeerList("1.2.3.4,5000|5.6.7.8,6000|");
    EXPECT_EQ(net().peers.size(), 4u);
}

}  // namespace
}  // namespace ts::test
