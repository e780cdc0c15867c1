#pragma once
// The window's frame timing: the measured time of each frame, a restart after a wait the game
// must not feel (a message box), and the --fps cap.
#include <chrono>

namespace ts {

class FrameClock {
public:
    explicit FrameClock(int fpsCap = 0) { SetCap(fpsCap); }
    void SetCap(int fps);
    float Tick();                    // seconds since the previous tick (0 on the first)
    void Restart();                  // the next tick measures from now
    void WaitForNextFrame();         // sleeps until the cap allows the next frame

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_{}, nextFrame_{};
    Clock::duration period_{0};
    bool started_ = false;
};

}  // namespace ts
