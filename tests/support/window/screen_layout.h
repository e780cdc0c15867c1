#pragma once
// How what the canvases show lies out with the real fonts: each label's ink (wrapped and shrunk as
// the window draws it, placed by its alignment), and the faults a player would see: text larger
// than its box, text over another label or a button of its panel, and anything drawn past the
// card it belongs to or past the screen's edge.
#include "platform/engine/ui.h"
#include "platform/sdl/font_set.h"
#include "platform/gl/text_layout.h"

#include <optional>
#include <string>
#include <vector>

namespace ts {
class World;
}

namespace ts::test {

class ScreenLayout {
public:
    explicit ScreenLayout(FontSet& fonts) : layout_(fonts) {}
    // The label's ink on the canvas as it is drawn on a screen of that many pixels; none if empty.
    std::optional<Rect> Ink(const Text& text, Vec2 screenPixels);
    // One line per fault, naming the object's path; empty when the screen is clean.
    std::vector<std::string> Faults(const World& world, Vec2 screenPixels);

private:
    struct Item {
        const Object* object;
        Rect rect;                 // ink for a label, the rectangle for an image
        bool label;
        const Object* group;       // the panel it belongs to (its canvas's child)
        const Object* frame;       // the card it must stay inside; none: the screen
    };
    void Collect(const World& world, Vec2 screenPixels);
    TextLayout layout_;
    std::vector<Item> items_;
    std::vector<const Object*> buttons_;
};

std::string PathOf(const Object& o);   // "Canvas/Panel/Card/Title"

}  // namespace ts::test
