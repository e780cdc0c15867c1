#pragma once
// The bricks the scenes' interfaces are built from: placed rectangles, images, labels that show a
// translated "^" key, and buttons (a rounded background, an icon child "Image", a label child
// "Text" and the BtnManager that says what a click does). Colours of the game's look live here.
#include "platform/engine/engine.h"

#include <string>

namespace ts {

class BtnManager;

namespace ui {

// The game's look.
inline constexpr Color kInk = Color::White();
inline constexpr Color kInkDim{1, 1, 1, 0.72f};
inline constexpr Color kPrimary{0.16f, 0.77f, 0.68f, 1};      // play, continue
inline constexpr Color kSecondary{0.12f, 0.14f, 0.22f, 0.82f};
inline constexpr Color kCard{0.08f, 0.09f, 0.15f, 0.94f};
inline constexpr Color kShade{0, 0, 0, 0.55f};
inline constexpr Color kGold{1.f, 0.79f, 0.22f, 1};
inline constexpr Color kWarm{1.f, 0.45f, 0.36f, 1};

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
Image& MakePanelImage(World& world, Object* parent, std::string name, const Place& place, Color color, float radius = 36);
// A label; text beginning with "^" is a key shown through the text element (and follows the language).
Text& MakeLabel(World& world, Object* parent, std::string name, const Place& place, const std::string& text,
                float fontSize, Color color = kInk, TextAlign align = TextAlign::MiddleCenter);
std::shared_ptr<Sprite> Icon(const std::string& name);          // "Zorvik/Images/Btn/<name>"

struct ButtonStyle {
    Color fill = kSecondary;
    std::string icon;                   // empty: no icon
    std::string label;                  // "^" key; empty: no label
    float fontSize = 44;
    Color labelColor = kInk;
    float radius = 40;
    bool iconAbove = false;             // icon over the label (round buttons of a bar)
};
struct ButtonParts {
    Object* root = nullptr;
    Button* button = nullptr;
    BtnManager* manager = nullptr;
    Image* background = nullptr;
    Image* icon = nullptr;              // the child "Image"
    Text* label = nullptr;              // the child "Text"
};
ButtonParts MakeButton(World& world, Object* parent, std::string name, const Place& place, const ButtonStyle& style);

Object& MakeCanvas(World& world, std::string name, int sortOrder);
Object& MakeUiCamera(World& world, Color background);          // for scenes without a 3D view

}  // namespace ui
}  // namespace ts
