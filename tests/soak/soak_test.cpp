// A long headless autoplay run: the process's resident memory at the end is within 5 % of what
// it was after warming up. Attempts: $TS_SOAK_ATTEMPTS (default 40); scripts/soak.sh runs more.
#include "app/autoplay_bot.h"
#include "content/statics.h"
#include "platform/engine/log.h"
#include "platform/headless/headless_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace ts::test {
namespace {

// Multiplies the resident page count by the page size: 25600 pages of 4096 bytes give 100 MiB. If
// the file cannot be read, the count stays 0 and so does the result.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The first number is the total program size, read only to reach the resident count after it.
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

TEST(Soak, AutoplayMemoryStaysFlatAfterWarmUp) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under a sanitizer the resident memory measures its quarantine and shadow, not the game";
#endif
    const char* env = std::getenv("TS_SOAK_ATTEMPTS");
    // atoi gives 0 for text that is not a number, so an unset, zero, negative or unreadable
    // setting falls back to 40.
    const int attempts = env && std::atoi(env) > 0 ? std::atoi(env) : 40;
    // A fifth of the run, but at least 2: 40 attempts warm up for 8, and 5 attempts for 2.
    const int warmUp = std::max(2, attempts / 5);
    ResetGameStatics();
    Log::SetLevel(LogLevel::Error);   // a long run's warnings are not what this measures
    TempDir temp;
    HeadlessOptions h;
    h.dataDirectory = temp.path();
    h.seed = 11;
    // Declared outside the block because the callback fills them while the game runs and they are
    // compared after it is gone.
    double warm = 0, end = 0;
    {
        HeadlessGame game(h);
        StartAttractMode(game.engine(), 1, -1);
        AutoplayBot* bot = game.engine().world.First<AutoplayBot>();
        ASSERT_NE(bot, nullptr);
        bot->attempts = attempts;
        bot->onAttemptEnd = [&](int n, const AttemptResult&) {
            if (n == warmUp) warm = ResidentMiB();
            if (n == attempts) end = ResidentMiB();
        };
        // Frames run between checks, so the loop tests the Ref each time before it touches the
        // bot.
        const Ref<AutoplayBot> ref(bot);
        // Counted in game time. A run that gets stuck leaves the loop here and fails the ASSERT
        // below instead of hanging.
        const double limit = (bot->giveUpSeconds + 30) * attempts;
        while (ref && !ref->Finished() && game.engine().time.Elapsed() < limit) game.Frame();
        ASSERT_TRUE(ref && ref->Finished());
        std::printf("soak: %d attempts in %.0f s of game time, %llu sound events\n", attempts, game.engine().time.Elapsed(),
                    static_cast<unsigned long long>(game.audio().Total()));
    }
    Log::Reset();
    ResetGameStatics();
    // The drift is signed: 100 MiB growing to 104 gives +4, while shrinking gives a negative
    // number and passes.
    const double drift = (end - warm) / warm * 100;
    std::printf("soak: RSS after warm-up (attempt %d) %.1f MiB, at the end (attempt %d) %.1f MiB, drift %+.2f %%\n", warmUp,
                warm, attempts, end, drift);
    EXPECT_LE(drift, 5.0);
}

}  // namespace
}  // namespace ts::test
