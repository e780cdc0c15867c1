// Headless autoplay throughput: simulated frames per second of the bot playing world 1 level 1
// on one core, with everything a player's run has (goal: at least 5,000 frames per second).
#include "alloc_counter.h"
#include "play_common.h"

// The bot belongs to the game's executable; its one source file is compiled into this program.
#include "app/autoplay_bot.h"

#include <benchmark/benchmark.h>

namespace ts {
namespace {

void BM_AutoplayFrames(benchmark::State& state) {
    ResetGameStatics();
    HeadlessOptions o;
    o.dataDirectory = (std::filesystem::temp_directory_path() / "tapsphere-bench-autoplay").string();
    std::filesystem::remove_all(o.dataDirectory);
    std::filesystem::create_directories(o.dataDirectory);
    HeadlessGame game(o);
    Engine& e = game.engine();
    RegisterPlayScene(e);
    AutoplayBot& bot = AddAutoplayBot(e);
    bot.attempts = 0;   // keeps playing
    bot.world = static_cast<int>(state.range(0));
    bot.level = static_cast<int>(state.range(1));
    e.scenes.Load("MainScene");
    game.Seconds(5);
    long long frames = 0;
    for (auto _ : state) {
        game.Frame();
        ++frames;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["attempts"] = static_cast<double>(bot.results.size());
}
BENCHMARK(BM_AutoplayFrames)->Args({1, 1})->Args({1, 100})->ArgNames({"world", "level"})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
