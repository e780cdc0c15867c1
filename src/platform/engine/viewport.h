#pragma once
// Where the game's portrait play area lies in a window of any shape. The layout is made for
// phones and for tablets up to 3:4; a wider window shows a centred 3:4 column (the sky fills the
// bars beside it), so panels never spread sideways and the ball keeps its shape. Every backend
// (desktop, web) sizes the screen and maps its pointers through this one rule.
#include "platform/engine/math.h"

namespace ts {

struct Viewport {
    static constexpr float kWidestAspect = 3.f / 4.f;   // play-area width / height at most

    int windowWidth = 540, windowHeight = 960;          // the whole drawable, pixels
    int x = 0, y = 0, width = 540, height = 960;        // the play area inside it, origin lower-left

    static Viewport Fit(int windowWidth, int windowHeight);   // sizes below 1 count as 1
    bool Pillarboxed() const { return width < windowWidth; }
    float Aspect() const { return static_cast<float>(width) / static_cast<float>(height); }
    // A window pixel (origin lower-left) in play-area pixels; a point in the bars lies outside
    // 0..width, where no button is.
    Vec2 ToPlayArea(Vec2 windowPixels) const { return {windowPixels.x - static_cast<float>(x), windowPixels.y - static_cast<float>(y)}; }
};

}  // namespace ts
