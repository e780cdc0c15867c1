// Listing what the canvases show this frame, as data every backend draws the same way.
#include "platform/engine/ui_draw_list.h"

#include "platform/engine/world.h"

#include <utility>

namespace ts {
namespace {

// The walk starts at the parent, so an object's own canvas does not count. Build uses this to list
// outermost canvases only; the sortOrder of a nested canvas therefore plays no part in the
// sorting.
bool HasCanvasAbove(const Object& o) {
    for (const Object* p = o.Parent(); p; p = p->Parent())
        if (p->Get<Canvas>()) return true;
    return false;
}

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The sprite's part of its texture, in texture coordinates.
Rect SpriteUv(const Sprite* sprite) {
    // Without a texture of positive size the whole 0..1 range is used, which also keeps the
    // divisions below away from zero.
    if (!sprite || !sprite->texture || sprite->texture->width <= 0 || sprite->texture->height <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(sprite->texture->width), h = static_cast<float>(sprite->texture->height);
    const Rect& r = sprite->region;
    if (r.width <= 0 || r.height <= 0) return {0, 0, 1, 1};
    // A region at x 64, 32 wide, in a texture 128 wide gives u 0.5 and width 0.25.
    return {r.x / w, r.y / h, r.width / w, r.height / h};
}

// Shrinks the placement to the sprite's proportions, centred in the rect.
void FitAspect(Affine2& place, const Sprite& sprite) {
    // An empty region stands for the whole texture; with no texture either, both sides count as 1
    // and the fit is a square.
    const float sw = sprite.region.width > 0 ? sprite.region.width : static_cast<float>(sprite.texture ? sprite.texture->width : 1);
    const float sh = sprite.region.height > 0 ? sprite.region.height : static_cast<float>(sprite.texture ? sprite.texture->height : 1);
    // Axis lengths are measured rather than x and y differences, because the placement may already
    // be rotated.
    const float rw = glm::length(place.xAxis), rh = glm::length(place.yAxis);
    if (sw <= 0 || sh <= 0 || rw <= 0 || rh <= 0) return;
    const float want = sw / sh, have = rw / rh;
    // A square sprite in a 200 by 100 rect has want 1 and have 2, so k is 0.5: the origin moves a
    // quarter along the x axis and the axis halves, leaving a centred 100 by 100.
    if (have > want) {
        const float k = want / have;
        place.origin += place.xAxis * ((1 - k) * 0.5f);
        place.xAxis *= k;
    } else {
        const float k = have / want;
        place.origin += place.yAxis * ((1 - k) * 0.5f);
        place.yAxis *= k;
    }
}

}  // namespace

void UiDrawList::AddImage(const Image& image, const RectTransform& rect) {
    const Sprite* sprite = image.sprite.get();
    Color color = image.color;
    if (const Button* b = image.object().Get<Button>())
        color = Times(color, !b->interactable ? b->disabledColor : (b->pressed ? b->pressedColor : b->normalColor));
    if (color.a <= 0) return;
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Image;
    item.color = color;
    item.sprite = sprite && sprite->texture ? sprite : nullptr;
    item.uv = SpriteUv(item.sprite);
    item.place = CanvasPlacement(rect, false);
    if (image.preserveAspect && sprite) FitAspect(item.place, *sprite);
    // The shape is kept as an index and a count, not as a pointer, because points_ may reallocate
    // while later images add to it.
    item.firstPoint = static_cast<uint32_t>(points_.size());
    FillTriangles(image.fillMethod, image.fillAmount, image.fillOrigin, image.fillClockwise, points_);
    item.pointCount = static_cast<uint32_t>(points_.size()) - item.firstPoint;
    // Returning here leaves no stray points behind, since the count is zero exactly when nothing
    // was appended.
    if (item.pointCount == 0) return;   // nothing of it is filled
    items_.push_back(item);
}

void UiDrawList::AddLabel(const Text& text, const RectTransform& rect) {
    if (text.color.a <= 0 || text.GetText().empty()) return;
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Label;
    item.color = text.color;
    item.text = &text;
    // Text and spans point into the live label, so an item must not be used after the label is
    // changed or freed.
    item.spans = &text.Spans();
    item.units = CanvasPlacement(rect, true);
    item.rectSize = rect.Size();
    items_.push_back(item);
}

void UiDrawList::Element(const Object& o) {
    const RectTransform* rect = o.rect();
    if (!rect) return;
    // The image is listed before the text, so a label on the same object comes after its own
    // background.
    if (const Image* img = o.Get<Image>(); img && img->enabled) AddImage(*img, *rect);
    if (const Text* txt = o.Get<Text>(); txt && txt->enabled) AddLabel(*txt, *rect);
}

void UiDrawList::Build(const World& world) {
    // Clearing keeps the capacity, so a frame no larger than earlier ones needs no new memory
    // here.
    items_.clear();
    points_.clear();
    canvases_.clear();
    world.Each<Canvas>([&](const Canvas& c) {
        if (c.enabled && c.object().ActiveInHierarchy() && !HasCanvasAbove(c.object())) canvases_.push_back(&c);
    });
    // A stable insertion sort: canvases are few, and ties keep their creation order.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j - 1]->sortOrder > canvases_[j]->sortOrder; --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    for (const Canvas* c : canvases_) ForEachDrawn(c->object(), [this](const Object& o) { Element(o); });
}

}  // namespace ts
