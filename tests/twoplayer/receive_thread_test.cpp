// The transport on real UDP over 127.0.0.1: the receive thread's hand-over of service replies and
// checked peer messages, what it drops, and a prompt, clean stop at Shutdown.
#include "gameplay/player_controller.h"
#include "support/main_scene_fixture.h"
#include "support/private_network.h"
#include "platform/net/udp_socket.h"
#include "twoplayer/match_session.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/service_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <thread>

namespace ts::test {
namespace {

using namespace std::chrono_literals;

class ReceiveThreadTest : public MainSceneTest {
protected:
    void SetUp() override {
        TS_SKIP_WITHOUT_PRIVATE_NETWORK();   // the game binds a port that was picked free a moment before
        MainSceneTest::SetUp();
    }
    void BeforeStart() override {
        std::string error;
        service_ = UdpSocket::Bind({kLoopbackAddress, 0}, error);
        peer_ = UdpSocket::Bind({kLoopbackAddress, 0}, error);
        ASSERT_TRUE(service_ && peer_) << error;
        auto probe = UdpSocket::Bind({0, 0}, error);
        ASSERT_TRUE(probe);
        PeerTransport::setup.portForRun = probe->LocalEndpoint().port;   // let go below, then bound by the game
        PeerTransport::setup.serviceHost = "127.0.0.1";
        PeerTransport::setup.servicePort = service_->LocalEndpoint().port;
    }
    PeerTransport& net() { return *PeerTransport::Instance; }
    Endpoint GameEndpoint() const { return {kLoopbackAddress, static_cast<uint16_t>(PeerTransport::setup.portForRun)}; }

    // Frames with a little wall time in each, until done or about two seconds passed.
    bool FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            game().Frame();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }
    std::optional<std::string> ServiceReceives() {
        pollfd p{service_->Descriptor(), POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) return std::nullopt;
        char buffer[kMaxDatagram];
        Endpoint from;
        const auto n = service_->ReceiveFrom(buffer, from);
        if (!n) return std::nullopt;
        const auto request = VerifyServiceRequest(net().Keys(), {buffer, *n});
        return request ? std::optional<std::string>(std::string(request->body)) : std::nullopt;
    }
    void PeerSends(std::string_view bytes) { peer_->SendTo(GameEndpoint(), {bytes.data(), bytes.size()}); }

    std::optional<UdpSocket> service_, peer_;
};

TEST_F(ReceiveThreadTest, RepliesAndCheckedPeerMessagesReachTheFrameAndTheRestIsDropped) {
    net().Connect();
    ASSERT_TRUE(FramesUntil([&] { return net().connected; }));
    play().isTwoPlayer = 1;
    net().searching = true;
    net().StartSearch();
    ASSERT_EQ(ServiceReceives(), "000");

    // Service: too short, not UTF-8, then a real reply.
    for (std::string_view bytes : {std::string_view("00"), std::string_view("\xff\xfe\x01", 3), std::string_view("001")})
        service_->SendTo(GameEndpoint(), {bytes.data(), bytes.size()});
    EXPECT_TRUE(FramesUntil([&] { return net().searchStep == SearchStep::Queued; }));
    EXPECT_EQ(ServiceReceives(), "001A");

    // Peers: a listed sender's checked message is stamped and handed on; junk is not.
    const Endpoint peer = peer_->LocalEndpoint();
    net().myIndex = 1;   // entry 0 is the other phone
    net().AddPeer("127.0.0.1," + std::to_string(peer.port));
    net().peers[0].lastHeard = 0;
    char datagram[kMaxDatagram];
    const size_t size = BuildPeerDatagram(net().Keys(), "0030,Ann", datagram);
    PeerSends("");
    PeerSends("12345678");
    PeerSends(std::string(1025, '7'));
    PeerSends(std::string("000000") + "\xff\xff\xff");
    PeerSends({datagram, size});
    EXPECT_TRUE(FramesUntil([&] { return net().peers[0].name == "Ann"; }));
    // Stamped in the frame that took it, one frame before the name was applied: the wall clock's
    // second may have turned in between.
    EXPECT_GE(net().peers[0].lastHeard, PeerTransport::clockSeconds - 1);
    EXPECT_LE(net().peers[0].lastHeard, PeerTransport::clockSeconds);
}

TEST_F(ReceiveThreadTest, ShutdownStopsTheThreadPromptlyAndLaterDatagramsAreIgnored) {
    net().Connect();
    ASSERT_TRUE(FramesUntil([&] { return net().connected; }));
    const Endpoint peer = peer_->LocalEndpoint();
    net().myIndex = 1;   // entry 0 is the other phone
    net().AddPeer("127.0.0.1," + std::to_string(peer.port));
    // A stream of datagrams while the stop comes: the thread must not hold it off.
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        while (flooding) PeerSends("1234567890");
    });
    std::this_thread::sleep_for(20ms);
    const auto before = std::chrono::steady_clock::now();
    net().Shutdown();
    const auto took = std::chrono::steady_clock::now() - before;
    flooding = false;
    flood.join();
    EXPECT_LT(took, 500ms);
    EXPECT_FALSE(net().SocketOpen());
    EXPECT_FALSE(net().connected);

    // The port is free again: whatever comes to it now is the test's to read, not the game's, so
    // a late message's arrival is seen here rather than assumed after a pause.
    std::string error;
    auto after = UdpSocket::Bind({0, GameEndpoint().port}, error);
    ASSERT_TRUE(after) << "the game still holds its port: " << error;
    char datagram[kMaxDatagram];
    const size_t size = BuildPeerDatagram(net().Keys(), "0030,Late", datagram);
    PeerSends({datagram, size});
    pollfd p{after->Descriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    char received[kMaxDatagram];
    Endpoint from;
    EXPECT_EQ(after->ReceiveFrom(received, from), size);
    game().Frames(3);
    EXPECT_EQ(net().peers[0].name, "#");
}

}  // namespace
}  // namespace ts::test
