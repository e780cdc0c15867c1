// The window's frame timing.
#include "platform/sdl/frame_clock.h"

#include <thread>

namespace ts {

void FrameClock::SetCap(int fps) {
    period_ = fps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps)) : Clock::duration(0);
}

float FrameClock::Tick() {
    const auto now = Clock::now();
    const float seconds = started_ ? std::chrono::duration<float>(now - last_).count() : 0.f;
    last_ = now;
    started_ = true;
    return seconds;
}

void FrameClock::Restart() {
    last_ = Clock::now();
    nextFrame_ = last_;
}

void FrameClock::WaitForNextFrame() {
    if (period_.count() == 0) return;
    const auto now = Clock::now();
    nextFrame_ += period_;
    if (nextFrame_ < now - period_) nextFrame_ = now;   // far behind (a hitch): do not rush to catch up
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
}

}  // namespace ts
