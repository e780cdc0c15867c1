// The two-player frame step taking 20 position messages from 3 peers (goal: at most 20 µs, no
// heap allocation per message), next to the same frame step with nothing arrived (reference).
#include "alloc_counter.h"
#include "content/statics.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_game.h"
#include "platform/net/recording_network.h"
#include "twoplayer/match_session.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/peer_messages.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace ts {
namespace {

struct Scene {
    std::unique_ptr<HeadlessGame> game;
    std::shared_ptr<RecordingNetwork> network = std::make_shared<RecordingNetwork>();
    PeerTransport* net = nullptr;
    MatchSession* match = nullptr;
    std::vector<std::string> datagrams;   // 20 position messages, in envelope
    std::vector<Endpoint> senders;

    Scene() {
        ResetGameStatics();
        PeerTransport::setup.makeNetwork = [n = network] { return n; };
        HeadlessOptions o;
        o.dataDirectory = (std::filesystem::temp_directory_path() / "tapsphere-bench").string();
        game = std::make_unique<HeadlessGame>(o);
        Object& holder = game->engine().world.Create("TwoPlayer");
        net = &holder.Add<PeerTransport>();
        match = &holder.Add<MatchSession>();
        net->OpenSocket();
        net->myIndex = 3;
        for (int p = 0; p < 3; ++p) net->AddPeer("10.0.0." + std::to_string(10 + p) + ",12128");
        net->AddPeer("10.0.0.5,12128");   // this phone
        std::string text;
        char datagram[kMaxDatagram];
        for (int i = 0; i < 20; ++i) {
            BuildPosition(text, PeerPosition{1.25f * i, -87.5f, 0.4321f, 1000 + i, 12.25f + 0.05f * i});
            datagrams.emplace_back(datagram, BuildPeerDatagram(net->Keys(), text, datagram));
            senders.push_back(net->peerEndpoints[static_cast<size_t>(i % 3)]);
        }
        game->Frames(2);
    }
    void Arrive() {
        for (size_t i = 0; i < datagrams.size(); ++i) network->Deliver(datagrams[i], senders[i]);
    }
    // The two-player part of a frame: the network-in phase (the transport takes the arrivals, the
    // match handles them), both updates, and the network-out phase.
    void FrameStep() {
        net->NetworkIn();
        match->NetworkIn();
        net->Update();
        match->Update();
        net->NetworkOut();
    }
};

void Measure(benchmark::State& state, bool withMessages) {
    Scene scene;
    for (int warm = 0; warm < 4; ++warm) {   // grows the queues' slots once
        scene.Arrive();
        scene.FrameStep();
    }
    long long allocations = 0;
    for (auto _ : state) {
        if (withMessages) {
            state.PauseTiming();
            scene.Arrive();   // the receive thread's part, not the frame's
            state.ResumeTiming();
        }
        const long long before = bench::Allocations();
        scene.FrameStep();
        allocations += bench::Allocations() - before;
    }
    state.counters["allocs_per_message"] =
        withMessages ? static_cast<double>(allocations) / static_cast<double>(state.iterations() * 20) : 0.0;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_FrameStepTwentyPositionsFromThreePeers(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_FrameStepTwentyPositionsFromThreePeers)->Unit(benchmark::kMicrosecond);

void BM_ReferenceEmptyFrameStep(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_ReferenceEmptyFrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
