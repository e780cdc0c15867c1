#pragma once
// The game's bricks on top of the engine's builder (platform/engine/ui_builder.h): labels that
// show a translated "^" key, and buttons (a rounded background, an icon child "Image", a label
// child "Text" and the BtnManager that says what a click does). Colours come from the one palette;
// bodies are opaque, since the spinning ball behind a button or card would make it hard to read.
#include "build_settings/palette.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui_builder.h"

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
inline constexpr Color kMuted = Color::Hex(palette::kMuted);      // a disabled button
inline constexpr Color kShade = Color::Hex(palette::kShade);
inline constexpr Color kGold = Color::Hex(palette::kGold);
inline constexpr Color kWarm = Color::Hex(palette::kWarm);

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

Object& MakeUiCamera(World& world, Color background);          // for scenes without a 3D view
// The coin balance: a pill with the coin icon and its number; returns the number's label.
Text& MakeCoinPill(World& world, Object* parent, std::string name, const Place& place, const std::string& initial);

}  // namespace ui
}  // namespace ts
