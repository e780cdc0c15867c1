#pragma once
// SDL's input events into the engine's Input: the left mouse button and the first finger are
// the primary pointer (pixels of the play area, origin lower-left, in the drawable's units); keys,
// gamepad A/B and typed text.
#include "platform/engine/input.h"
#include "platform/engine/viewport.h"

#include <SDL.h>

#include <optional>
#include <vector>

namespace ts {

// The window's size in points and in drawable pixels, and where the play area lies in it, for
// mapping positions.
struct PointerSpace {
    int pointsWidth = 1, pointsHeight = 1;
    int pixelsWidth = 1, pixelsHeight = 1;
    Viewport viewport;               // positions are moved by its offset (none by default)
};

std::optional<Key> KeyFor(SDL_Scancode code);                 // the keys the game reads; others: none
std::optional<Key> KeyFor(SDL_GameControllerButton button);   // A and B

class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Applies one event; false when it is not an input event.
    bool Handle(const SDL_Event& event, Input& input, const PointerSpace& space);
    void ReleaseAll(Input& input);       // focus went away with buttons down

private:
    Vec2 MousePixels(int x, int y, const PointerSpace& s) const;
    Vec2 FingerPixels(float x, float y, const PointerSpace& s) const;
    void Finger(const SDL_TouchFingerEvent& f, Uint32 type, Input& input, const PointerSpace& s);
    void Controller(const SDL_ControllerDeviceEvent& d, Uint32 type);

    std::optional<SDL_FingerID> primary_;
    struct FingerSlot { SDL_FingerID finger; int touch; };
    std::vector<FingerSlot> fingers_;
    std::vector<SDL_GameController*> controllers_;
};

}  // namespace ts
