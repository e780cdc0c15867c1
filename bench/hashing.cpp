// The layout path's hashing: XxHash32 next to libxxhash's XXH32 on the same bytes in the same
// run (goal: at least 0.9x its throughput at 32 B and 0.95x at 1 KiB), and the wall draw of
// the largest level, PickDistinctHashed(0, 227, 114, key) (goal: at most 15 us). Md5Hex of a
// level-file-sized text, returned as a string and into a fixed buffer (no allocation).
#include "gameplay/level_layout.h"
#include "build_settings/build_settings.h"
#include "alloc_counter.h"
#include "checksums/hashing.h"
#include "checksums/md5_hex.h"
#include "checksums/xx_hash32.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#ifdef TS_HAVE_LIBXXHASH
#include <xxhash.h>
#endif

namespace {

std::vector<unsigned char> Bytes(size_t size) {
    std::vector<unsigned char> bytes(size);
    uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x);
    }
    return bytes;
}

void BM_XxHash32(benchmark::State& state) {
    const auto bytes = Bytes(static_cast<size_t>(state.range(0)));
    const ts::XxHash32 hash(ts::DefaultBuildSettings().hashSeed);
    for (auto _ : state) {
        const unsigned char* p = bytes.data();
        benchmark::DoNotOptimize(p);   // the bytes are opaque to the compiler, as in the game
        benchmark::DoNotOptimize(hash.Hash(p, bytes.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_XxHash32)->Arg(32)->Arg(1024);

#ifdef TS_HAVE_LIBXXHASH
void BM_LibXxh32(benchmark::State& state) {
    const auto bytes = Bytes(static_cast<size_t>(state.range(0)));
    const uint32_t seed = ts::DefaultBuildSettings().hashSeed;
    for (auto _ : state) {
        const unsigned char* p = bytes.data();
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(XXH32(p, bytes.size(), seed));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LibXxh32)->Arg(32)->Arg(1024);
#endif

void BM_PickDistinctHashed_Level100(benchmark::State& state) {
    const std::string key = ts::LevelDescription(1, 100, ts::DefaultBuildSettings().packId) + " BoxPosIds ";
    for (auto _ : state) benchmark::DoNotOptimize(ts::PickDistinctHashed(0, 227, 114, key));
}
BENCHMARK(BM_PickDistinctHashed_Level100)->Unit(benchmark::kMicrosecond);

// state.range(0): 0 = the string-returning form, 1 = into the caller's buffer.
void BM_Md5Hex(benchmark::State& state) {
    const auto bytes = Bytes(1024);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ts::Md5HexBuffer out;
    const long long before = ts::bench::Allocations();
    for (auto _ : state) {
        if (state.range(0) == 0) benchmark::DoNotOptimize(ts::Md5Hex(text));
        else benchmark::DoNotOptimize(ts::Md5Hex(text, out).data());
    }
    state.counters["allocs/hash"] =
        benchmark::Counter(static_cast<double>(ts::bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Md5Hex)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
