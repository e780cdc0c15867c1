#pragma once
// What the canvases show this frame, as data every backend draws the same way: canvases lowest
// sort order first, each in hierarchy order, hidden and scale-0 objects left out. An image is
// its sprite region, tint and filled shape; a label is its text with the markup parsed.
#include "platform/engine/text_markup.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_geometry.h"

#include <span>
#include <vector>

namespace ts {

class World;

struct UiDrawItem {
    enum class Kind : uint8_t { Image, Label };
    Kind kind = Kind::Image;
    Color color;                              // image: tint with its button's state; label: alpha only is used
    // An image.
    const Sprite* sprite = nullptr;           // none (or no texture): a plain rectangle of `color`
    Rect uv{0, 0, 1, 1};                      // the sprite's part of its texture, in texture coordinates
    Affine2 place;                            // the unit square onto the canvas, aspect kept when asked
    uint32_t firstPoint = 0, pointCount = 0;  // its filled part: triangles of the unit square in Points()
    // A label.
    const Text* text = nullptr;
    const std::vector<TextSpan>* spans = nullptr;   // owned by the label; valid until it changes
    Affine2 units;                            // the rect's own units (0..size) onto the canvas
    Vec2 rectSize{0, 0};
};

class UiDrawList {
public:
    void Build(const World& world);                         // this frame's list; keeps its buffers
    const std::vector<UiDrawItem>& Items() const { return items_; }
    std::span<const Vec2> Shape(const UiDrawItem& image) const {   // an image's triangles, unit square
        return {points_.data() + image.firstPoint, image.pointCount};
    }
    size_t CanvasCount() const { return canvases_.size(); }  // drawn canvases (some may show nothing)

private:
    void Element(const Object& o);
    void AddImage(const Image& image, const RectTransform& rect);
    void AddLabel(const Text& text, const RectTransform& rect);

    std::vector<UiDrawItem> items_;
    std::vector<Vec2> points_;
    std::vector<const Canvas*> canvases_;
};

}  // namespace ts
