#pragma once
// Building interface trees in code, one way for every screen: a rectangle placed in its parent,
// plain and rounded images, labels, the opaque rounded card and the canvas. The game's screens,
// its message window and the advert stand-in all build with these.
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

#include <memory>
#include <string>

namespace ts::ui {

// Where a rectangle goes in its parent: anchors, pivot, anchored position and size.
struct Place {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
};
Place At(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});   // a point of the parent
Place Fill(Vec2 insetLow = {0, 0}, Vec2 insetHigh = {0, 0});                  // the parent, inset
Place Band(float anchorY, float y, float height, float insetX = 0);          // full width, one height

Object& Node(World& world, Object* parent, std::string name, const Place& place);
Image& AddImage(Object& o, Color color, std::shared_ptr<Sprite> sprite = nullptr, bool raycast = false);
Image& MakeImage(World& world, Object* parent, std::string name, const Place& place, Color color,
                 std::shared_ptr<Sprite> sprite = nullptr);
// A rounded rectangle the size of its place (its sprite is shared by every rectangle that size).
Image& MakeRoundedImage(World& world, Object* parent, std::string name, const Place& place, Color color, float radius = 36);
// A label showing `text` as it stands; a word that does not fit shrinks down to `minFontSize`.
Text& MakeText(World& world, Object* parent, std::string name, const Place& place, const std::string& text,
               float fontSize, Color color = Color::White(), TextAlign align = TextAlign::MiddleCenter);
// A clickable rounded body with a centred label child "Text"; returns the button.
Button& MakeTextButton(World& world, Object* parent, std::string name, const Place& place, Color fill,
                       const std::string& label, float fontSize, float radius);
Object& MakeCanvas(World& world, std::string name, int sortOrder);

// Shrinking a label to fit is allowed down to this share of its size: smaller reads badly.
inline constexpr float kShrinkFloor = 0.6f;

}  // namespace ts::ui
