// Turning SDL's input events into the engine's input.
#include "platform/sdl/sdl_input.h"

#include <algorithm>

namespace ts {

// Translates SDL events into the engine's keys, touches, pointer and text. Handle sorts events by
// type: KeyFor narrows keys and pad buttons to those the game knows, and positions are scaled to
// drawable pixels, flipped to a lower-left origin and moved into the play area. Mouse and touch
// share one pointer, and while a finger owns it, mouse motion is ignored. ReleaseAll ends whatever
// is held, so nothing stays pressed when the matching release events don't arrive.
std::optional<Key> KeyFor(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_RETURN2: return Key::Return;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_AC_BACK: return Key::Back;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_KP_1: return Key::Keypad1;
        case SDL_SCANCODE_1: return Key::Alpha1;   // the top row, whatever the layout prints on it
        case SDL_SCANCODE_2: return Key::Alpha2;
        case SDL_SCANCODE_F11: return Key::F11;
        default: return std::nullopt;
    }
}

std::optional<Key> KeyFor(SDL_GameControllerButton button) {
    if (button == SDL_CONTROLLER_BUTTON_A) return Key::GamepadA;
    if (button == SDL_CONTROLLER_BUTTON_B) return Key::GamepadB;
    return std::nullopt;
}

SdlInput::~SdlInput() {
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

Vec2 SdlInput::MousePixels(int x, int y, const PointerSpace& s) const {
    // Mouse events come in window points. With 540x960 points on 1080x1920 pixels both factors are
    // 2, so a click at (100, 60) becomes (200, 1800) before the play area's offset. The max avoids
    // dividing by zero for a window without size.
    const float kx = static_cast<float>(s.pixelsWidth) / static_cast<float>(std::max(1, s.pointsWidth));
    const float ky = static_cast<float>(s.pixelsHeight) / static_cast<float>(std::max(1, s.pointsHeight));
    return s.viewport.ToPlayArea({static_cast<float>(x) * kx, static_cast<float>(s.pixelsHeight) - static_cast<float>(y) * ky});
}

Vec2 SdlInput::FingerPixels(float x, float y, const PointerSpace& s) const {
    // SDL gives finger positions as fractions of the window from the top left, so y = 0.25 on 1920
    // pixels becomes 1440.
    return s.viewport.ToPlayArea({x * static_cast<float>(s.pixelsWidth), (1 - y) * static_cast<float>(s.pixelsHeight)});
}

void SdlInput::Finger(const SDL_TouchFingerEvent& f, Uint32 type, Input& input, const PointerSpace& s) {
    const Vec2 at = FingerPixels(f.x, f.y, s);
    auto& touches = input.MutableTouches();
    auto slot = std::find_if(fingers_.begin(), fingers_.end(), [&](const FingerSlot& x) { return x.finger == f.fingerId; });
    if (type == SDL_FINGERDOWN) {
        if (slot == fingers_.end()) {
            int id = 0;   // the lowest number no finger holds, as phones number touches
            while (std::any_of(fingers_.begin(), fingers_.end(), [&](const FingerSlot& x) { return x.touch == id; })) ++id;
            fingers_.push_back({f.fingerId, id});
            touches.push_back({id, at, {0, 0}, TouchPhase::Began});
        }
        // The pointer belongs to a finger that touched an empty screen, until it lifts; a
        // finger joining later never takes it over mid-gesture.
        if (!primary_ && fingers_.size() == 1) {
            primary_ = f.fingerId;
            input.PointerPress(at);
        }
        return;
    }
    if (slot == fingers_.end()) return;
    const int id = slot->touch;
    for (Touch& t : touches)
        if (t.id == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            // Adds up, because several motions can arrive before the touch is read; it needs the
            // old position, so it comes before the assignment.
            t.delta += at - t.position;
            t.position = at;
            // A touch that has just begun stays Began even if it moves, so its start isn't hidden
            // by the motion.
            if (type == SDL_FINGERMOTION && t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            if (type == SDL_FINGERUP) t.phase = TouchPhase::Ended;
        }
    const bool isPrimary = primary_ && *primary_ == f.fingerId;
    if (type == SDL_FINGERMOTION && isPrimary) input.PointerMove(at);
    if (type == SDL_FINGERUP) {
        fingers_.erase(slot);
        if (isPrimary) {
            // Fingers still down do not inherit the pointer. If two are down and the first lifts,
            // a third pressed now finds two in the list and gets no pointer either; it is free
            // again once all have lifted.
            primary_.reset();
            input.PointerRelease(at);
        }
    }
}

void SdlInput::Controller(const SDL_ControllerDeviceEvent& d, Uint32 type) {
    if (type == SDL_CONTROLLERDEVICEADDED) {
        // On arrival which is a device index, to be opened; on removal it is an instance id, hence
        // the comparison through the joystick below.
        if (SDL_GameController* c = SDL_GameControllerOpen(d.which)) controllers_.push_back(c);
        return;
    }
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == d.which) {
            SDL_GameControllerClose(*it);
            controllers_.erase(it);
            return;
        }
}

// True means the event was of an input type, even when it changed nothing, such as a right click
// or an unmapped key.
bool SdlInput::Handle(const SDL_Event& e, Input& input, const PointerSpace& space) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Mouse events SDL makes from touches are dropped, or a finger would press the pointer
            // twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            const Vec2 at = MousePixels(e.button.x, e.button.y, space);
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            input.mouseButtonHeld = down;
            if (down) input.PointerPress(at);
            else input.PointerRelease(at);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && !primary_) input.PointerMove(MousePixels(e.motion.x, e.motion.y, space));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            Finger(e.tfinger, e.type, input, space);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so holding a key gives one press.
            if (e.key.repeat) return true;
            if (auto k = KeyFor(e.key.keysym.scancode)) {
                if (e.type == SDL_KEYDOWN) input.KeyPress(*k);
                else input.KeyRelease(*k);
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto k = KeyFor(static_cast<SDL_GameControllerButton>(e.cbutton.button))) {
                if (e.type == SDL_CONTROLLERBUTTONDOWN) input.KeyPress(*k);
                else input.KeyRelease(*k);
            }
            return true;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            Controller(e.cdevice, e.type);
            return true;
        case SDL_TEXTINPUT:
            input.TypeText(e.text.text);
            return true;
        default:
            return false;
    }
}

void SdlInput::ReleaseAll(Input& input) {
    // Released where it last was, as no event supplies a position here.
    if (input.PointerHeld()) input.PointerRelease(input.PointerPosition());
    input.mouseButtonHeld = false;
    for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k)
        if (input.KeyHeld(static_cast<Key>(k))) input.KeyRelease(static_cast<Key>(k));
    for (Touch& t : input.MutableTouches()) t.phase = TouchPhase::Canceled;
    // With the slots gone, later motion or lift events from a finger still on the screen find no
    // match and are ignored until it touches anew.
    fingers_.clear();
    primary_.reset();
}

}  // namespace ts
