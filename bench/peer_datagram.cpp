// One peer datagram as the match sends twenty a second: wrap a "120" position text in its check
// code and verify it on the other side (goal: at most 300 ns, no heap allocation); and the same
// with the position text built from its numbers first. The reference is the bare keyed hash of
// the same text, once per side, which no envelope can avoid.
#include "alloc_counter.h"

#include "build_settings/build_settings.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/peer_messages.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const ts::WireKeys& Keys() {
    static const ts::WireKeys keys = ts::WireKeys::FromSettings(ts::DefaultBuildSettings());
    return keys;
}

void BM_PeerDatagramBuildAndVerify(benchmark::State& state) {
    const std::string text = "1201.234567_-87.5_0.4321_1234_12.25_";
    char datagram[ts::kMaxDatagram];
    const long long before = ts::bench::Allocations();
    for (auto _ : state) {
        const size_t size = ts::BuildPeerDatagram(Keys(), text, datagram);
        benchmark::DoNotOptimize(datagram);
        const auto message = ts::VerifyPeerDatagram(Keys(), {datagram, size});
        benchmark::DoNotOptimize(message);
    }
    state.counters["allocs_per_datagram"] =
        static_cast<double>(ts::bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PeerDatagramBuildAndVerify);

void BM_PositionTextDatagramBuildAndVerify(benchmark::State& state) {
    std::string text;
    text.reserve(64);
    char datagram[ts::kMaxDatagram];
    ts::PeerPosition position{1.234567f, -87.5f, 0.4321f, 1, 12.25f};
    const long long before = ts::bench::Allocations();
    for (auto _ : state) {
        ++position.seq;
        ts::BuildPosition(text, position);
        const size_t size = ts::BuildPeerDatagram(Keys(), text, datagram);
        benchmark::DoNotOptimize(datagram);
        const auto message = ts::VerifyPeerDatagram(Keys(), {datagram, size});
        benchmark::DoNotOptimize(message);
    }
    state.counters["allocs_per_datagram"] =
        static_cast<double>(ts::bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PositionTextDatagramBuildAndVerify);

// Reference: the keyed hash alone, twice (one per side), over the same text.
void BM_ReferenceTwoKeyedHashes(benchmark::State& state) {
    const std::string joined = "1201.234567_-87.5_0.4321_1234_12.25_" + Keys().Secret();
    for (auto _ : state) {
        const char* p = joined.data();
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(Keys().Hash().Hash(p, joined.size()));
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(Keys().Hash().Hash(p, joined.size()));
    }
}
BENCHMARK(BM_ReferenceTwoKeyedHashes);

}  // namespace

BENCHMARK_MAIN();
