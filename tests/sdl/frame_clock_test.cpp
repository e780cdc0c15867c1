// The window's frame clock: measured frame times, the restart after a wait, and the --fps cap.
#include "platform/sdl/frame_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ts::test {
namespace {

using Clock = std::chrono::steady_clock;

TEST(FrameClock, TicksMeasureTheTimeBetweenThemAndARestartForgetsAWait) {
    FrameClock clock;
    EXPECT_EQ(clock.Tick(), 0.f) << "the first frame has no time before it";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(clock.Tick(), 0.029f);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));   // a message box was up
    clock.Restart();
    EXPECT_LT(clock.Tick(), 0.1f);
}

TEST(FrameClock, ACapHoldsFramesToItsRateAndNoCapNeverWaits) {
    FrameClock capped(50);
    const auto start = Clock::now();
    capped.Restart();
    for (int i = 0; i < 10; ++i) capped.WaitForNextFrame();
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), 0.19) << "10 frames at 50 fps take 0.2 s";

    FrameClock free;
    free.Restart();
    const auto t = Clock::now();
    for (int i = 0; i < 1000; ++i) free.WaitForNextFrame();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t).count(), 0.1);
}

}  // namespace
}  // namespace ts::test
