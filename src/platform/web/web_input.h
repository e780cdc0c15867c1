#pragma once
// The page's input events into the engine's Input: the first finger on the canvas is the primary
// pointer (further fingers are ignored until it lifts), the left mouse button is too, and the
// keys the desktop reads come by their physical code ("Space", "Digit1"). Positions arrive in CSS
// pixels of the canvas and become play-area pixels, origin lower-left.
#include "platform/engine/input.h"
#include "platform/engine/viewport.h"

#include <optional>
#include <string_view>

namespace ts {

std::optional<Key> KeyForCode(std::string_view code);   // a KeyboardEvent.code; others: none

// The canvas in CSS pixels and in drawable pixels, and the play area inside the drawable: a wide
// window's bars lie outside it, where no button is.
struct CanvasSpace {
    double cssWidth = 1, cssHeight = 1;
    int pixelsWidth = 1, pixelsHeight = 1;
    Viewport viewport = Viewport::Fit(1, 1);
    Vec2 Pixels(double cssX, double cssY) const;   // in the play area's pixels
};

class WebInput {
public:
    // Touch: `finger` is the browser's identifier. Only the first finger down counts.
    void FingerDown(Input& input, long finger, Vec2 at);
    void FingerMove(Input& input, long finger, Vec2 at);
    void FingerUp(Input& input, long finger, Vec2 at, bool canceled);
    void Mouse(Input& input, bool down, Vec2 at);
    void MouseMove(Input& input, Vec2 at);
    void KeyEvent(Input& input, std::string_view code, bool down, bool repeat);
    void ReleaseAll(Input& input);   // the page went to the background with buttons down

private:
    std::optional<long> primary_;
};

}  // namespace ts
