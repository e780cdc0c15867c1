#pragma once
// The UI toolkit: a canvas 1024 units wide (height = pixel height / pixel width x 1024), rect
// transforms, images, text labels, buttons and text fields, with pointer hit testing.
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/render.h"
#include "platform/engine/text_markup.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

constexpr float kCanvasWidth = 1024.f;

// Placement of a UI object inside its parent's rectangle (y up, units of the canvas).
class RectTransform : public Component {
public:
    RectTransform() { receivesUpdate_ = false; }
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    Vec2 Size() const;                          // this rectangle's width and height (unscaled)
    Rect CanvasRect() const;                    // where it lies on the canvas, scales applied
    Vec2 CanvasScale() const;                   // product of the local scales up to the canvas
    Vec3 LocalPosition() const;                 // the pivot relative to the parent's pivot
    void SetLocalPosition(Vec3 p);
    void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }
    void Stretch() { anchorMin = {0, 0}; anchorMax = {1, 1}; sizeDelta = {0, 0}; anchoredPosition = {0, 0}; }

    // Maps a point of this rectangle's own space (0..size, origin lower-left) to canvas units.
    struct Placement { Vec2 origin; Vec2 scale; Vec2 size; };
    Placement ToCanvas() const;

private:
    Vec2 ParentSize() const;
    Vec2 ParentPivotOffset() const;
    Vec2 AnchorReference() const;               // the anchor point the anchored position starts from
};

// The root of a UI tree; its rectangle is the whole screen in canvas units.
class Canvas : public Component {
public:
    Canvas() { receivesUpdate_ = false; }
    int sortOrder = 0;                          // higher draws on top and is hit first
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Component {
public:
    Image() { receivesUpdate_ = false; }
    std::shared_ptr<Sprite> sprite;             // none: a plain rectangle of `color`
    Color color = Color::White();
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;                         // horizontal: 0 left, 1 right; radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    bool raycastTarget = true;                  // takes part in hit testing
    bool preserveAspect = false;
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// A label. Supports <size=N>...</size> and <color=name|#RRGGBB[AA]>...</color> tags.
class Text : public Component {
public:
    Text() { receivesUpdate_ = false; }
    void SetText(std::string t) { if (t != text_) { text_ = std::move(t); ++version_; } }
    const std::string& GetText() const { return text_; }
    uint32_t Version() const { return version_; }   // a backend re-renders only when it changes
    TextStyle BaseStyle() const { return {fontSize, Color(color.r, color.g, color.b, 1), bold, false}; }   // alpha is applied when drawn
    const std::vector<TextSpan>& Spans() const;     // the text parsed from BaseStyle; parsed again only when either changes

    float fontSize = 40;                        // canvas units
    float minFontSize = 0;                      // above 0: shrinks to fit its rect, down to this size
    Color color = Color::White();
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;
    // A one-line label (wrap off) too wide for its rectangle is cut and ends in "…", so a name
    // of any width keeps to its place.
    bool ellipsis = false;
    bool bold = false;
    bool raycastTarget = false;

private:
    std::string text_;
    uint32_t version_ = 1;
    mutable std::vector<TextSpan> spans_;
    mutable TextStyle spansBase_;
    mutable uint32_t spansVersion_ = 0;
};

class Button : public Component {
public:
    Button() { receivesUpdate_ = false; }
    bool interactable = true;                   // a disabled button is skipped by hit testing
    std::function<void()> onClick;
    Color normalColor = Color::White(), pressedColor{0.85f, 0.85f, 0.85f, 1}, disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
    bool pressed = false;                       // held down by the pointer right now
};

class TextField : public Component {
public:
    TextField() { receivesUpdate_ = false; }
    std::string text;
    size_t maxLength = 32;
    bool digitsOnly = false;
    Ref<Text> label;                            // shows `text`
    std::function<void(const std::string&)> onEndEdit;
    bool focused = false;
};

// Pointer routing for the UI, run by the engine before the components update.
class UiEvents {
public:
    void Process(class World& world, const class Input& input, Vec2 screenPixels);
    // Topmost element under a canvas point; skips inactive and scale-0 objects and disabled buttons.
    static Object* HitTest(const World& world, Vec2 canvasPoint);
    static Vec2 ScreenToCanvas(Vec2 pixels, Vec2 screenPixels);
    static float CanvasHeight(Vec2 screenPixels) { return screenPixels.y / (screenPixels.x > 0 ? screenPixels.x : 1) * kCanvasWidth; }
    bool PointerOverUi() const { return overUi_; }   // the press of this frame landed on the UI
    Ref<Button> PressedButton() const { return pressed_; }
    Ref<TextField> FocusedField() const { return focused_; }
    void ClickButton(Button& b);                      // as a release over it would

private:
    Ref<Button> pressed_;
    Ref<TextField> focused_;
    bool overUi_ = false;
};

// Visits a canvas's objects in draw order (parents before children), skipping hidden ones.
void ForEachDrawn(const Object& canvasRoot, const std::function<void(const Object&)>& fn);
bool IsHiddenByScale(const Object& o);             // any scale axis is 0 on it or above it

}  // namespace ts
