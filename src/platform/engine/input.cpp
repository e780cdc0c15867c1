// The player's input of one frame as the game reads it.
#include "platform/engine/input.h"

#include <cstring>

namespace ts {

// Turns pointer, key and touch events into state the game polls: presses and releases set edges
// that last one frame, while held flags stay until the release. BeginFrame wipes the edges and
// typed text, so it has to run before a frame's events are fed in; run after them, it would hide
// them from the game.
void Input::BeginFrame() {
    pointerDown_ = pointerUp_ = false;
    frameStartPos_ = pointerPos_;
    down_.fill(false);
    up_.fill(false);
    typed_.clear();
    // Touches that ended last frame are gone; the rest are stationary until they move.
    for (size_t i = 0; i < touches_.size();) {
        Touch& t = touches_[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            touches_.erase(touches_.begin() + static_cast<long>(i));
            continue;
        }
        t.phase = TouchPhase::Stationary;
        t.delta = {0, 0};
        ++i;
    }
}

float Input::Axis(const char* name) const {
    const Vec2 d = pointerPos_ - frameStartPos_;
    // Scaled to 1024 units across, then divided by 50: 100 pixels on a 2048-pixel screen are 50
    // units, so 1.
    const float toAxis = 1024.f / screenWidth_ / 50.f;
    if (std::strcmp(name, "Mouse X") == 0) return d.x * toAxis;
    if (std::strcmp(name, "Mouse Y") == 0) return d.y * toAxis;
    return 0;
}

void Input::PointerPress(Vec2 pos) {
    // Moving the start too keeps the jump to a new touch point from reading as a drag.
    pointerPos_ = frameStartPos_ = pos;
    if (!pointerHeld_) pointerDown_ = true;
    pointerHeld_ = true;
}

void Input::PointerMove(Vec2 pos) { pointerPos_ = pos; }

void Input::PointerRelease(Vec2 pos) {
    pointerPos_ = pos;
    if (pointerHeld_) pointerUp_ = true;
    pointerHeld_ = false;
}

void Input::KeyPress(Key k) {
    const auto i = static_cast<size_t>(k);
    if (!held_[i]) down_[i] = true;
    held_[i] = true;
}

void Input::KeyRelease(Key k) {
    const auto i = static_cast<size_t>(k);
    if (held_[i]) up_[i] = true;
    held_[i] = false;
}

}  // namespace ts
