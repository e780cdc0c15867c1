// One whole frame of a running room match at world 1 level 100 with 3 peers, each sending 20
// positions a second (at 60 frames a second: one message arrives every frame, their avatars
// glide), against the same frame of solo play at that level (reference). Goal: at most 1.25 times
// the solo frame, and no heap allocation per frame once the avatars exist. The stick touches
// nothing, so neither frame makes collect effects. Also: a position datagram's way to its avatar.
#include "alloc_counter.h"
#include "play_common.h"
#include "platform/net/recording_network.h"
#include "services/match_flags.h"
#include "twoplayer/match_session.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/peer_messages.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace ts {
namespace {

constexpr int kPeers = 3;

// Sends go nowhere: a recording of them would be the bench's allocations, not the game's.
class QuietNetwork : public RecordingNetwork {
public:
    bool Send(const Endpoint&, std::span<const char>) override { return true; }
};

struct Match {
    std::shared_ptr<QuietNetwork> network = std::make_shared<QuietNetwork>();
    std::unique_ptr<HeadlessGame> game;
    PeerTransport* net = nullptr;
    std::array<int, kPeers> seq{};
    std::string text;
    char datagram[kMaxDatagram];
    int next = 0;

    explicit Match(bool twoPlayer) {
        game = bench::MakePlayGame(1, 100);
        PeerTransport::setup.makeNetwork = [n = network] { return n; };
        if (!twoPlayer) {
            bench::StartRunning(*game);
            Untouchable();
            return;
        }
        Object& holder = game->engine().world.Create("TwoPlayer");
        net = &holder.Add<PeerTransport>();
        MatchSession& match = holder.Add<MatchSession>();
        net->OpenSocket();
        net->AddPeer("10.0.0.20,12128");   // the owner
        net->AddPeer("10.0.0.5,12128");    // this phone
        net->AddPeer("10.0.0.21,12128");
        net->AddPeer("10.0.0.22,12128");
        net->myIndex = 1;
        net->matchMode = 1;
        net->directToPeers = true;
        PlayerController::Instance->isTwoPlayer = 1;
        PlayerController::Instance->levelDescription = "424242";
        match.GuestStartMatch();
        while (!MatchFlags::Running() || PlayerController::Instance->playPhase != PlayPhase::Running) game->Frame();
        Untouchable();
        for (int p = 0; p < 4; ++p)
            if (p != 1) Deliver(p, "1007");
        game->Frames(2);
        for (int i = 0; i < 600; ++i) Step();   // ten seconds: every pool and queue has grown
    }
    void Untouchable() { PlayerController::Instance->stickBlock->cellState = CellState::NoContacts; }
    void Deliver(int peer, const std::string& message) {
        const size_t size = BuildPeerDatagram(net->Keys(), message, datagram);
        network->Deliver({datagram, size}, net->peerEndpoints[static_cast<size_t>(peer)]);
    }
    // One message of the three peers' stream, then the frame.
    void Arrive() {
        const int slot = next++ % kPeers;
        const int peer = slot == 0 ? 0 : slot + 1;
        const int s = ++seq[static_cast<size_t>(slot)];
        BuildPosition(text, PeerPosition{0.01f * static_cast<float>(s % 50), 3.f * static_cast<float>(s % 120), 0.5f, s,
                                         12.f + 0.05f * static_cast<float>(s)});
        const size_t size = BuildPeerDatagram(net->Keys(), text, datagram);
        network->Deliver({datagram, size}, net->peerEndpoints[static_cast<size_t>(peer)]);
    }
    void Step() {
        if (net) Arrive();
        game->Frame();
    }
};

void Measure(benchmark::State& state, bool twoPlayer) {
    Match m(twoPlayer);
    long long frames = 0, allocations = 0;
    for (auto _ : state) {
        if (twoPlayer) {
            state.PauseTiming();
            m.Arrive();   // the receive thread's part, not the frame's
            state.ResumeTiming();
        }
        const long long before = bench::Allocations();
        m.game->Frame();
        allocations += bench::Allocations() - before;
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["match"] = MatchFlags::Running() ? 1 : 0;
}

// From a position datagram handed over by the receive thread to its avatar having moved: the
// frames that takes (1: the frame after the datagram arrived) and the time of those frames.
void BM_DatagramToAvatarThreePeersLevel100(benchmark::State& state) {
    Match m(true);
    Object* avatar = m.net->peers[0].avatar.get();
    if (!avatar) {
        state.SkipWithError("no avatar");
        return;
    }
    long long frames = 0, moves = 0;
    int s = 100000;
    for (auto _ : state) {
        const Vec3 before = avatar->transform.LocalPosition();
        ++s;
        const float x = before.x > 0 ? -1.f : 1.f;   // far from where it stands: any glide shows
        BuildPosition(m.text, PeerPosition{x, 0, 0.5f, s, 12.f + 0.05f * static_cast<float>(s)});
        const size_t size = BuildPeerDatagram(m.net->Keys(), m.text, m.datagram);
        m.network->Deliver({m.datagram, size}, m.net->peerEndpoints[0]);
        int n = 0;
        do {
            m.game->Frame();
            ++n;
        } while (avatar->transform.LocalPosition().x == before.x && n < 10);
        frames += n;
        ++moves;
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(moves);
}
BENCHMARK(BM_DatagramToAvatarThreePeersLevel100)->Unit(benchmark::kMicrosecond);

void BM_RoomMatchFrameThreePeersLevel100(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_RoomMatchFrameThreePeersLevel100)->Unit(benchmark::kMicrosecond);

void BM_ReferenceSoloFrameLevel100(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_ReferenceSoloFrameLevel100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
