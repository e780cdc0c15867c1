#pragma once
// The game's bricks on top of the engine's builder (platform/engine/ui_builder.h): labels that
// show a translated "^" key, and buttons (a rounded background, an icon child "Image", a label
// child "Text" and the BtnManager that says what a click does). Colours of the game's look live here.
#include "platform/engine/engine.h"
#include "platform/engine/ui_builder.h"

#include <string>

namespace ts {

class BtnManager;

namespace ui {

// The game's look.
inline constexpr Color kInk = Color::White();
inline constexpr Color kInkDim{1, 1, 1, 0.72f};
inline constexpr Color kPrimary{0.16f, 0.77f, 0.68f, 1};      // play, continue
// Bodies are opaque: the spinning ball behind a button or card would make it hard to read.
inline constexpr Color kSecondary{0.12f, 0.14f, 0.22f, 1};
inline constexpr Color kCard{0.08f, 0.09f, 0.15f, 1};
inline constexpr Color kMuted{0.42f, 0.44f, 0.50f, 1};         // the tint of a disabled button, opaque too
inline constexpr Color kShade{0, 0, 0, 0.55f};
inline constexpr Color kGold{1.f, 0.79f, 0.22f, 1};
inline constexpr Color kWarm{1.f, 0.45f, 0.36f, 1};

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
