#pragma once
// The play's motion rules as plain arithmetic: how fast the ball spins, and how a cell's wall
// grows and sinks over its timed states. The play code drives its spin and its wall tweens from
// these, and anything that predicts the play (the autoplay bot, tests) evaluates the same curves,
// so a tuning change lands in both at once. No engine types: glm and the state names only.
#include "gameplay/play_ids.h"

#include <glm/vec3.hpp>

namespace ts::motion {

// Timed states of a cell and the stick, seconds.
inline constexpr float kShieldTime = 3;      // the stick passes walls this long after a tap starts the run
inline constexpr float kDotLife = 6;         // an uncollected dot turns into a wall after this
inline constexpr float kRaiseTime = 3;       // a wall grows to full height in this
inline constexpr float kSpreadTime = 0.2f;   // a rising wall's x and y reach full size in this
inline constexpr float kWallLife = 6;        // a standing wall's timer (nothing happens when it runs out)
inline constexpr float kSinkTime = 3;        // a sinking wall reaches kSunkDepth in this
inline constexpr float kSunkDepth = 0.001f;  // z scale of a wall that has sunk
// The level build: old walls sink and new walls rise in kBuildTime, from kFlatWallDepth.
inline constexpr float kBuildTime = 0.5f;
inline constexpr float kQuickBuildTime = 0.15f;   // the same with quick retry on: the retry is what the player waits for
inline constexpr float kFlatWallDepth = 0.01f;

// Spin. The play speed scales the play spin rates; it starts with the level and eases toward its
// maximum, which grows with the score past kSpeedUpScore.
inline constexpr int kSpeedUpScore = 100;
inline constexpr float kSpeedUpPoints = 500;   // points past kSpeedUpScore for one more unit of top speed

float StartSpinSpeed(int level);              // level / 200 + 1
float ContinueSpinSpeed();                    // a continue restarts slowly
float MaxSpinSpeed(float baseMaxSpeed, int score);   // only meaningful past kSpeedUpScore
float AccelerateSpin(float speed, float maxSpeed, float acceleration, float seconds);
glm::vec3 PlaySpin(glm::vec3 playRates, float speed, int direction);   // Euler degrees per second
float PlaySpinRate(glm::vec3 playRates, float speed);   // how fast PlaySpin turns, degrees per second, either way
// The fastest any run can meet dots, in dots (points) per second, once its score is `score`: the
// ball at the fastest spin a run of any level can have reached by then, carrying dots past the
// stick no closer together than `cellSpacing` (the densest layout's), at the dots' radius.
inline constexpr int kFastestLevel = 100;
float FastestDotRate(glm::vec3 playRates, float baseMaxSpeed, int score, float cellSpacing, float dotRadius);

// Walls. The growth follows the tweens' default ease (out-quad) on every axis.
float WallEase(float progress);               // progress clamped to [0, 1]
glm::vec3 RaisingWallScale(float elapsed);    // elapsed since the raise began
float SinkingWallDepth(float elapsed, float fromDepth);   // elapsed since the sink began
// The wall scale of a cell `t` seconds from now, from its state and timer (`standing` is the
// wall's scale now, `shown` whether the wall part shows); false when it shows no wall then.
bool WallScaleAfter(CellState state, float timer, float t, glm::vec3 standing, bool shown, glm::vec3& scale);

}  // namespace ts::motion
