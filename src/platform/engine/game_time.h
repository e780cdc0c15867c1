#pragma once
// Frame time. The backend hands in the measured time of each frame; the engine caps it, stops it
// while the game is paused (window unfocused, or the game's own pause card) and keeps the fixed
// physics step.
#include <cstdint>

namespace ts {

class Time {
public:
    static constexpr float kFixedStep = 0.02f;    // physics and contact step, seconds

    float Delta() const { return delta_; }                  // game seconds of this frame (capped; 0 while stopped)
    float UnscaledDelta() const { return rawDelta_; }       // measured seconds of this frame, uncapped
    double Elapsed() const { return elapsed_; }             // game seconds since start
    double Realtime() const { return realtime_; }           // wall seconds since start (headless: stepped)
    uint64_t FrameCount() const { return frame_; }          // frames started so far
    float maxDelta = 0.1f;                                  // a hitch never advances play by more than this
    bool paused = false;                                    // set by the backend on focus loss
    bool held = false;                                      // set by the game: its pause card is up
    // Set by the game while a run is on that Back would pause (its card not up yet): a browser
    // keeps a history entry for that Back, so it pauses the run instead of leaving the page.
    bool pausable = false;
    bool Stopped() const { return paused || held; }          // no game time passes
    // Set by the game while others wait on it (a two-player session): the backend then stops
    // no clock on focus loss, or two windows on one machine could never play each other.
    bool keepRunningUnfocused = false;
    // A replay playing back sets the step its next frame recorded: the game clock takes that
    // instead of the measured one, so the play sees the frames it saw then. Below 0: measured.
    float replayStep = -1;

    void BeginFrame(float measuredSeconds) {                // the backend's clock, once per frame
        rawDelta_ = measuredSeconds < 0 ? 0 : measuredSeconds;
        realtime_ += rawDelta_;
        if (replayStep >= 0) delta_ = replayStep;
        else delta_ = Stopped() ? 0.f : (rawDelta_ > maxDelta ? maxDelta : rawDelta_);
        elapsed_ += delta_;
        ++frame_;
    }

private:
    float delta_ = 0, rawDelta_ = 0;
    double elapsed_ = 0, realtime_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace ts
