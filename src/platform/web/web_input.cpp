// Touch, mouse and keys of the page as the engine's pointer and keys.
#include "platform/web/web_input.h"

#include <algorithm>
#include <utility>

namespace ts {

// Matches the code exactly, case included. Two codes may share a key: Enter and NumpadEnter both
// give Key::Return.
std::optional<Key> KeyForCode(std::string_view code) {
    static constexpr std::pair<std::string_view, Key> kKeys[] = {
        {"Space", Key::Space},         {"Enter", Key::Return},     {"NumpadEnter", Key::Return},
        {"Escape", Key::Escape},       {"BrowserBack", Key::Back}, {"Backspace", Key::Backspace},
        {"Tab", Key::Tab},             {"ArrowUp", Key::Up},       {"ArrowDown", Key::Down},
        {"ArrowLeft", Key::Left},      {"ArrowRight", Key::Right}, {"Numpad1", Key::Keypad1},
        {"Digit1", Key::Alpha1},       {"Digit2", Key::Alpha2},    {"F11", Key::F11},
    };
    for (const auto& [name, key] : kKeys)
        if (name == code) return key;
    return std::nullopt;
}

Vec2 CanvasSpace::Pixels(double cssX, double cssY) const {
    // The floor of 1 keeps the division finite for a canvas whose CSS size is 0. CSS y grows
    // downward and the result upward, which is why y is subtracted: with a 400x300 canvas of
    // 800x600 pixels, CSS (100, 50) scales to (200, 100) and enters the viewport as (200, 500).
    const double kx = pixelsWidth / std::max(1.0, cssWidth), ky = pixelsHeight / std::max(1.0, cssHeight);
    return viewport.ToPlayArea({static_cast<float>(cssX * kx), static_cast<float>(pixelsHeight - cssY * ky)});
}

void WebInput::FingerDown(Input& input, long finger, Vec2 at) {
    if (primary_) return;
    primary_ = finger;
    // Replaces the whole list, so a touch that ended earlier is dropped and one remains, with id 0
    // whatever identifier the browser gave.
    input.MutableTouches().assign(1, Touch{0, at, {0, 0}, TouchPhase::Began});
    input.PointerPress(at);
}

void WebInput::FingerMove(Input& input, long finger, Vec2 at) {
    if (!primary_ || *primary_ != finger) return;
    for (Touch& t : input.MutableTouches()) {
        // Moves add up until the delta is cleared: 3 and then 4 pixels leave 7. It reads the old
        // position, so it must come before the assignment.
        t.delta += at - t.position;
        t.position = at;
        // A finger that moves right after landing keeps Began, or the start of the touch would be
        // lost.
        if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
    }
    input.PointerMove(at);
}

void WebInput::FingerUp(Input& input, long finger, Vec2 at, bool canceled) {
    if (!primary_ || *primary_ != finger) return;
    // Frees the pointer for the next finger or the mouse; the touch itself stays listed with its
    // final phase.
    primary_.reset();
    for (Touch& t : input.MutableTouches()) {
        t.position = at;
        t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    }
    input.PointerRelease(at);
}

void WebInput::Mouse(Input& input, bool down, Vec2 at) {
    if (primary_) return;   // a finger holds the pointer
    input.mouseButtonHeld = down;
    if (down) input.PointerPress(at);
    else input.PointerRelease(at);
}

void WebInput::MouseMove(Input& input, Vec2 at) {
    if (!primary_) input.PointerMove(at);
}

void WebInput::KeyEvent(Input& input, std::string_view code, bool down, bool repeat) {
    if (repeat) return;
    const auto key = KeyForCode(code);
    if (!key) return;
    if (down) input.KeyPress(*key);
    else input.KeyRelease(*key);
}

void WebInput::ReleaseAll(Input& input) {
    if (input.PointerHeld()) input.PointerRelease(input.PointerPosition());
    input.mouseButtonHeld = false;
    for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k)
        if (input.KeyHeld(static_cast<Key>(k))) input.KeyRelease(static_cast<Key>(k));
    for (Touch& t : input.MutableTouches()) t.phase = TouchPhase::Canceled;
    // A late FingerUp for this finger now returns early, so nothing is released twice.
    primary_.reset();
}

}  // namespace ts
