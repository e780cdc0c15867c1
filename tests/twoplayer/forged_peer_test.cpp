// A duel on real UDP over loopback, with a third party that writes datagrams under the opponent's
// address and port through a raw socket. The plain check code is keyed with the build's secret,
// which every copy of the game holds, so a forger writes it as well as the opponent; once the two
// phones have sealed their messages (wire/peer_seal.h), nothing it writes decides the duel: not
// an end report either way, nor a leave. The opponent's own sealed report still does.
#include "gameplay/block_manager.h"
#include "gameplay/player_controller.h"
#include "services/match_flags.h"
#include "support/main_scene_fixture.h"
#include "support/private_network.h"
#include "platform/net/udp_socket.h"
#include "twoplayer/match_session.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/peer_seal.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace ts::test {
namespace {

using namespace std::chrono_literals;

// A raw socket that sends UDP with any source; root only.
class Forger {
public:
    Forger() : fd_(socket(AF_INET, SOCK_RAW, IPPROTO_RAW)) {}
    ~Forger() {
        if (fd_ >= 0) close(fd_);
    }
    bool Usable() const { return fd_ >= 0; }
    void Send(const Endpoint& from, const Endpoint& to, std::string_view payload) const {
        char packet[sizeof(iphdr) + sizeof(udphdr) + kMaxDatagram] = {};
        auto* ip = reinterpret_cast<iphdr*>(packet);
        auto* udp = reinterpret_cast<udphdr*>(packet + sizeof(iphdr));
        const size_t length = sizeof(iphdr) + sizeof(udphdr) + payload.size();
        ip->version = 4;
        ip->ihl = 5;
        ip->ttl = 64;
        ip->protocol = IPPROTO_UDP;
        ip->tot_len = htons(static_cast<uint16_t>(length));
        ip->saddr = htonl(from.address);
        ip->daddr = htonl(to.address);
        udp->source = htons(from.port);
        udp->dest = htons(to.port);
        udp->len = htons(static_cast<uint16_t>(sizeof(udphdr) + payload.size()));   // checksum 0: none, as IPv4 allows
        std::memcpy(packet + sizeof(iphdr) + sizeof(udphdr), payload.data(), payload.size());
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_addr.s_addr = htonl(to.address);
        sendto(fd_, packet, length, 0, reinterpret_cast<const sockaddr*>(&dst), sizeof dst);
    }

private:
    int fd_;
};

class ForgedPeerTest : public MainSceneTest {
protected:
    void SetUp() override {
        TS_SKIP_WITHOUT_PRIVATE_NETWORK();
        if (!forger_.Usable()) GTEST_SKIP() << "a raw socket needs root: forged sources cannot be sent here";
        MainSceneTest::SetUp();
    }
    void BeforeStart() override {
        std::string error;
        service_ = UdpSocket::Bind({kLoopbackAddress, 0}, error);
        opponent_ = UdpSocket::Bind({kLoopbackAddress, 0}, error);
        ASSERT_TRUE(service_ && opponent_) << error;
        auto probe = UdpSocket::Bind({0, 0}, error);
        ASSERT_TRUE(probe);
        PeerTransport::setup.portForRun = probe->LocalEndpoint().port;
        PeerTransport::setup.serviceHost = "127.0.0.1";
        PeerTransport::setup.servicePort = service_->LocalEndpoint().port;
    }
    PeerTransport& net() { return *PeerTransport::Instance; }
    MatchSession& match() { return *MatchSession::Instance; }
    Endpoint Game() const { return {kLoopbackAddress, static_cast<uint16_t>(PeerTransport::setup.portForRun)}; }
    Endpoint Opponent() const { return opponent_->LocalEndpoint(); }

    bool FramesUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames && !done(); ++i) {
            game().Frame();
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
    // The opponent's side: what the game sent it, and its own sends (plain or sealed).
    std::optional<std::string> OpponentReceives(int ms) {
        pollfd p{opponent_->Descriptor(), POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return std::nullopt;
        char buffer[kMaxDatagram];
        Endpoint from;
        const auto n = opponent_->ReceiveFrom(buffer, from);
        if (!n) return std::nullopt;
        return std::string(buffer, *n);
    }
    void OpponentSendsPlain(std::string_view text) {
        char datagram[kMaxDatagram];
        const size_t size = BuildPeerDatagram(net().Keys(), text, datagram);
        opponent_->SendTo(Game(), {datagram, size});
    }
    void OpponentSendsSealed(std::string_view text) {
        char datagram[kMaxDatagram];
        const size_t size = BuildSealedDatagram(SealKeyOf(kOpponentToken, net().SealToken()), text, datagram);
        opponent_->SendTo(Game(), {datagram, size});
    }
    void Forge(std::string_view text, bool sealedWithAGuess = false) {
        char datagram[kMaxDatagram];
        const size_t size = sealedWithAGuess ? BuildSealedDatagram(SealKeyOf(kOpponentToken, 12345), text, datagram)
                                             : BuildPeerDatagram(net().Keys(), text, datagram);
        forger_.Send(Opponent(), Game(), {datagram, size});
    }
    // A duel of the game (peer 0, the host) and the opponent, running.
    void StartDuel() {
        net().Connect();
        ASSERT_TRUE(FramesUntil([&] { return net().connected; }));
        play().isTwoPlayer = 1;
        net().matchMode = 0;
        net().myIndex = 0;
        net().hostIndex = 0;
        net().AddPeer("127.0.0.1," + std::to_string(Game().port));
        net().AddPeer("127.0.0.1," + std::to_string(Opponent().port));
        net().matchSeed = "4242";
        match().BeginServiceMatch();
    }
    bool Running() const { return MatchFlags::matchPhase == MatchPhase::Running; }

    static constexpr uint64_t kOpponentToken = 0x0123456789abcdefull;
    Forger forger_;
    std::optional<UdpSocket> service_, opponent_;
};

TEST_F(ForgedPeerTest, OnceSealedNoForgedReportOrLeaveDecidesTheDuelAndTheOpponentsOwnStillDoes) {
    StartDuel();
    // The game offers its token; the opponent offers its own and seals a greeting.
    std::optional<std::string> offer;
    for (int i = 0; i < 40 && !offer; ++i) {
        game().Frame();
        while (auto got = OpponentReceives(5))
            if (got->size() == kCheckCodeLength + 20 && got->compare(kCheckCodeLength, 4, "000k") == 0) offer = got;
    }
    ASSERT_TRUE(offer) << "no seal greeting came";
    EXPECT_EQ(ParseSealGreeting(offer->substr(kCheckCodeLength + 3)), net().SealToken());
    // Before the seal a forged datagram is taken as the opponent's, as a plain phone's always is.
    Forge("0030,Mallory");
    ASSERT_TRUE(FramesUntil([&] { return net().peers[1].name == "Mallory"; })) << "the forged datagrams do not arrive";
    std::string greeting;
    OpponentSendsPlain(BuildSealGreeting(greeting, kOpponentToken));
    ASSERT_TRUE(FramesUntil([&] { return net().peers[1].sealOfferCount == 1; }));
    OpponentSendsSealed("000");
    ASSERT_TRUE(FramesUntil([&] { return net().peers[1].sealed; }));
    ASSERT_TRUE(FramesUntil([&] { return Running() && play().playPhase == PlayPhase::Running && play().stickBlock; }));
    play().stickBlock->cellState = CellState::NoContacts;   // this phone's own run never ends the match here

    // What a forger wrote with the opponent's address: each kind that decided a duel before.
    for (const char* forged : {"0980", "0990", "-10", "110999,0"}) {
        SCOPED_TRACE(forged);
        for (const bool sealedWithAGuess : {false, true}) {
            Forge(forged, sealedWithAGuess);
            for (int i = 0; i < 30; ++i) {   // a quarter of a second of frames, the opponent heard
                if (i % 10 == 0) OpponentSendsSealed("000");
                game().Frame();
                std::this_thread::sleep_for(2ms);
            }
            EXPECT_TRUE(Running());
            EXPECT_EQ(net().peers[1].state, PeerState::Playing);
        }
    }
    Forge("0030,Eve");
    EXPECT_FALSE(FramesUntil([&] { return net().peers[1].name != "Mallory"; }, 30));
    EXPECT_GE(net().DroppedUnsealed(), 9u);

    // The opponent's own sealed report is the one that counts.
    OpponentSendsSealed("0980");
    ASSERT_TRUE(FramesUntil([&] { return MatchFlags::matchPhase == MatchPhase::Idle; }));
    EXPECT_EQ(match().succeeded, 1);
}

}  // namespace
}  // namespace ts::test
