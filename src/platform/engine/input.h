#pragma once
// What the player did this frame. The backend feeds events between frames; the game reads the
// state during the frame. Positions are in pixels with the origin at the lower-left corner.
#include "platform/engine/math.h"

#include <array>
#include <string>
#include <vector>

namespace ts {

enum class Key {
    Space, Return, Escape, Back, Backspace, Tab, Up, Down, Left, Right,
    Keypad1, Alpha1, Alpha2, F11, GamepadA, GamepadB, Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // The primary pointer: the left mouse button or the first touch.
    bool PointerDown() const { return pointerDown_; }         // pressed this frame
    bool PointerHeld() const { return pointerHeld_; }
    bool PointerUp() const { return pointerUp_; }             // released this frame
    Vec2 PointerPosition() const { return pointerPos_; }
    // A tap as the play code means it: the pointer pressed, or Space / Enter / gamepad A.
    bool TapDown() const { return pointerDown_ || KeyDown(Key::Space) || KeyDown(Key::Return) || KeyDown(Key::GamepadA); }
    // The back action: Escape, the phone's Back, gamepad B.
    bool BackDown() const { return KeyDown(Key::Escape) || KeyDown(Key::Back) || KeyDown(Key::GamepadB); }

    // Pointer movement this frame: canvas units (1024 across the screen) divided by 50, so that a
    // list that moves 50 units per axis unit follows the finger.
    float Axis(const char* name) const;                        // "Mouse X" or "Mouse Y"; 0 for other names
    const std::vector<Touch>& Touches() const { return touches_; }
    size_t TouchCount() const { return touches_.size(); }

    bool KeyDown(Key k) const { return down_[static_cast<size_t>(k)]; }
    bool KeyHeld(Key k) const { return held_[static_cast<size_t>(k)]; }
    bool KeyUp(Key k) const { return up_[static_cast<size_t>(k)]; }
    const std::string& TypedText() const { return typed_; }   // text typed this frame (UTF-8)
    bool mouseButtonHeld = false;                              // the mouse's own button, apart from touches

    // Backend side.
    void BeginFrame();                                          // clears the per-frame edges
    void SetScreenWidth(float pixels) { screenWidth_ = pixels > 0 ? pixels : 1; }
    void PointerPress(Vec2 pos);
    void PointerMove(Vec2 pos);
    void PointerRelease(Vec2 pos);
    void KeyPress(Key k);
    void KeyRelease(Key k);
    void TypeText(const std::string& utf8) { typed_ += utf8; }
    void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
    std::vector<Touch>& MutableTouches() { return touches_; }

private:
    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    Vec2 pointerPos_{0, 0}, frameStartPos_{0, 0};
    float screenWidth_ = 1;
    std::array<bool, static_cast<size_t>(Key::Count)> down_{}, held_{}, up_{};
    std::vector<Touch> touches_;
    std::string typed_;
};

}  // namespace ts
