#pragma once
// The bricks the scenes' interfaces are built from: placed rectangles, images, labels that show a
// translated "^" key, and buttons (a rounded background, an icon child "Image", a label child
// "Text" and the BtnManager that says what a click does). Colours of the game's look live here.
#include "build_settings/palette.h"
#include "platform/engine/engine.h"

#include <string>

namespace ts {

class BtnManager;

namespace ui {

// The game's look, from the one palette.
inline constexpr Color kInk = Color::Hex(palette::kInk);
inline constexpr Color kInkDim = Color::Hex(palette::kInkDim);
inline constexpr Color kPrimary = Color::Hex(palette::kPrimary);      // play, continue
inline constexpr Color kSecondary = Color::Hex(palette::kSecondary);
inline constexpr Color kCard = Color::Hex(palette::kCard);
inline constexpr Color kShade = Color::Hex(palette::kShade);
inline constexpr Color kGold = Color::Hex(palette::kGold);
inline constexpr Color kWarm = Color::Hex(palette::kWarm);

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
