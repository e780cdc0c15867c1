// Fitting the play area into the window.
#include "platform/engine/viewport.h"

#include <algorithm>
#include <cmath>

namespace ts {

Viewport Viewport::Fit(int windowWidth, int windowHeight) {
    Viewport v;
    v.windowWidth = std::max(1, windowWidth);
    v.windowHeight = std::max(1, windowHeight);
    v.width = v.windowWidth;
    v.height = v.windowHeight;
    // A 1000 by 960 window has a widest of 720, so x becomes 140. An odd remainder leaves its
    // extra pixel on the right; narrower windows keep x at 0.
    const int widest = std::max(1, static_cast<int>(std::lround(static_cast<double>(v.windowHeight) * kWidestAspect)));
    if (v.windowWidth > widest) {
        v.width = widest;
        v.x = (v.windowWidth - widest) / 2;
    }
    return v;
}

}  // namespace ts
