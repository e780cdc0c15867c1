// The spin and wall-growth curves of the play.
#include "gameplay/motion_rules.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace ts::motion {

float StartSpinSpeed(int level) { return static_cast<float>(level) / 200.f + 1.f; }

float ContinueSpinSpeed() { return 1; }

// Under kSpeedUpScore the first term turns negative and pulls the result below baseMaxSpeed, so
// FastestDotRate raises the score to that floor first.
float MaxSpinSpeed(float baseMaxSpeed, int score) {
    return static_cast<float>(score - kSpeedUpScore) / kSpeedUpPoints + baseMaxSpeed;
}

float AccelerateSpin(float speed, float maxSpeed, float acceleration, float seconds) {
    // Each step closes part of the remaining gap: from 1 toward 2, acceleration 0.5 over 0.1 s
    // gives 1.05. A speed already past the maximum is kept, not lowered.
    if (speed < maxSpeed) speed += (maxSpeed - speed) * acceleration * seconds;
    return speed;
}

glm::vec3 PlaySpin(glm::vec3 playRates, float speed, int direction) {
    glm::vec3 spin = playRates * speed;
    // Only y reverses; a direction of 1 or -1 leaves the length alone, so PlaySpinRate needs no
    // direction.
    spin.y *= static_cast<float>(direction);
    return spin;
}

float PlaySpinRate(glm::vec3 playRates, float speed) { return glm::length(playRates) * speed; }

float FastestDotRate(glm::vec3 playRates, float baseMaxSpeed, int score, float cellSpacing, float dotRadius) {
    // The spin never passes the larger of its start and its top speed (which grows with the score).
    const float top = std::max(StartSpinSpeed(kFastestLevel), MaxSpinSpeed(baseMaxSpeed, std::max(score, kSpeedUpScore)));
    // The factor is pi / 180, since arc length needs radians.
    const float groundSpeed = PlaySpinRate(playRates, top) * 0.017453292f * dotRadius;   // units per second
    return groundSpeed / std::max(cellSpacing, 1e-3f);
}

float WallEase(float progress) {
    const float x = std::clamp(progress, 0.f, 1.f);
    // Fast first, then slowing: half the time gives 0.75.
    return 1 - (1 - x) * (1 - x);
}

glm::vec3 RaisingWallScale(float elapsed) {
    const float xy = WallEase(elapsed / kSpreadTime);
    return {xy, xy, WallEase(elapsed / kRaiseTime)};
}

float SinkingWallDepth(float elapsed, float fromDepth) {
    return fromDepth + (kSunkDepth - fromDepth) * WallEase(elapsed / kSinkTime);
}

// Timers count down, so full time minus timer is the time already spent: Raising with timer 1 and
// t 0.5 is 2.5 s in. A Dot with timer 2 and t 3 is 1 s into its raise. Sinking is capped at
// standing.z, so a wall caught half-grown isn't predicted taller than it stands.
bool WallScaleAfter(CellState state, float timer, float t, glm::vec3 standing, bool shown, glm::vec3& scale) {
    switch (state) {
        case CellState::Wall: scale = standing; return shown;
        case CellState::Raising: scale = RaisingWallScale(kRaiseTime - timer + t); return true;
        case CellState::Sinking:
            scale = {1, 1, std::min(SinkingWallDepth(kSinkTime - timer + t, 1), standing.z)};
            return true;
        case CellState::Dot:   // it rises once its timer runs out
            if (t <= timer) return false;
            scale = RaisingWallScale(t - timer);
            return true;
        default: return false;
    }
}

}  // namespace ts::motion
