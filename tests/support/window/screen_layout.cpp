// Laying out what the canvases show with the real fonts, and the faults a player would see.
#include "support/window/screen_layout.h"

#include "menus/vexa_panel_maker.h"
#include "menus/vexa_panel_maker_x.h"
#include "platform/engine/world.h"
#include "services/msg_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ts::test {

namespace {

constexpr float kSlack = 3;   // canvas units: anti-aliasing and the line box's breathing room

// Lets the inner rectangle stick out by kSlack on each side: in an outer span of 0 to 100, -3 to
// 103 passes and 104 does not.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// Needs more than kSlack of shared depth on both axes. Against a span of 0 to 100, one starting at
// 97 does not overlap and one starting at 96 does.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x + kSlack < b.x + b.width && b.x + kSlack < a.x + a.width && a.y + kSlack < b.y + b.height && b.y + kSlack < a.y + a.height;
}

// A drop shadow: the same words in a box of the same size a few units off. It overlaps its
// label on purpose.
bool IsDropShadow(const Object& a, const Object& b) {
    const Text* x = a.Get<Text>();
    const Text* y = b.Get<Text>();
    if (!x || !y || x->GetText() != y->GetText()) return false;
    // Both rectangles exist here, because Faults compares labels that got ink and Ink gives none
    // to an object without a RectTransform.
    const Rect ra = a.rect()->CanvasRect(), rb = b.rect()->CanvasRect();
    constexpr float kOffset = 8;
    return std::abs(ra.width - rb.width) < 0.5f && std::abs(ra.height - rb.height) < 0.5f &&
           std::abs(ra.x - rb.x) <= kOffset && std::abs(ra.y - rb.y) <= kOffset;
}

// The walk starts at the object itself, so an object counts as its own ancestor. Faults relies on
// this for a label and a button on the same object.
bool IsAncestor(const Object* maybe, const Object* of) {
    for (const Object* o = of; o; o = o->Parent())
        if (o == maybe) return true;
    return false;
}

// A card: a rounded body that frames its children ("Card", or the message window's "Panel").
const Object* FrameOf(const Object& o) {
    // Starts at the parent, so a card is never its own frame, and the nearest match wins when
    // cards are nested. The name alone is not enough: the object must also have an Image.
    for (const Object* p = o.Parent(); p; p = p->Parent())
        if ((p->name == "Card" || p->name == "Panel" || p->name == "Rules") && p->Get<Image>()) return p;
    return nullptr;
}

const Object* GroupOf(const Object& o) {
    // Climbs until the parent is the root, so for "Canvas/Panel/Card/Title" the group is Panel. A
    // root is its own group.
    const Object* group = &o;
    while (group->Parent() && group->Parent()->Parent()) group = group->Parent();
    // A message window is one card with its parts side by side under its root.
    if (group->Parent() && group->Parent()->Get<MsgWindow>()) return group->Parent();
    return group;
}

bool InScrollingList(const Object& o) {
    for (const Object* p = o.Parent(); p; p = p->Parent())
        if (p->Get<VexaPanelMaker>() || p->Get<VexaPanelMakerX>()) return true;
    return false;
}

}  // namespace

std::string PathOf(const Object& o) { return o.Parent() ? PathOf(*o.Parent()) + "/" + o.name : o.name; }

std::optional<Rect> ScreenLayout::Ink(const Text& text, Vec2 screenPixels) {
    const RectTransform* r = text.object().rect();
    if (!r || text.GetText().empty() || text.color.a < 0.05f) return std::nullopt;
    // Layout is done in screen pixels, so that wrapping and shrinking come out as on that screen,
    // and the result is divided by this factor to return to canvas units.
    const float ppu = std::max(1.f, screenPixels.x) / kCanvasWidth;
    const Vec2 size = r->Size();
    TextLayoutRequest request;
    request.spans = &text.Spans();
    request.base = text.BaseStyle();
    request.pixelsPerUnit = ppu;
    request.wrap = text.wrap;
    request.maxWidth = text.wrap ? size.x * ppu : 0;
    request.alignment = text.alignment;
    // Shrinking applies only when the minimum is above zero and below the normal size. A minimum
    // of 20 for a size of 40 passes 0.5 as the smallest scale.
    const bool fits = text.minFontSize > 0 && text.minFontSize < text.fontSize;
    const TextBlock block = fits ? layout_.BuildFitting(request, size * ppu, text.minFontSize / text.fontSize) : layout_.Build(request);
    if (block.width == 0 || block.height == 0) return std::nullopt;
    // Placed as the window places it: by the alignment inside the rect, then the rect's scale.
    const Vec2 ink = Vec2(static_cast<float>(block.width), static_cast<float>(block.height)) / ppu;
    // The alignment value counts through a grid of three columns, top row first: 5 gives column 2
    // and row 1, the right edge at middle height. Canvas y grows upwards, so the top row gets the
    // largest offset. Ink wider than its box gives a negative offset when centred: 260 in 200
    // starts at -30 and sticks out on both sides.
    const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
    Vec2 offset{column == 0 ? 0 : (column == 1 ? (size.x - ink.x) * 0.5f : size.x - ink.x),
                row == 0 ? size.y - ink.y : (row == 1 ? (size.y - ink.y) * 0.5f : 0)};
    const Rect canvas = r->CanvasRect();
    // CanvasRect includes the scale and Size does not, so their ratio is the scale to apply. A box
    // with no width or height falls back to 1 instead of dividing by zero.
    const Vec2 scale = size.x > 0 && size.y > 0 ? Vec2(canvas.width / size.x, canvas.height / size.y) : Vec2(1);
    return Rect{canvas.x + offset.x * scale.x, canvas.y + offset.y * scale.y, ink.x * scale.x, ink.y * scale.y};
}

// Refills both lists on each call. They hold plain pointers into the world, so they are good only
// while its objects stay alive; Faults reads them straight after.
void ScreenLayout::Collect(const World& world, Vec2 screenPixels) {
    items_.clear();
    buttons_.clear();
    world.Each<Canvas>([&](const Canvas& canvas) {
        if (!canvas.object().ActiveInHierarchy()) return;
        ForEachDrawn(canvas.object(), [&](const Object& o) {
            if (o.Get<Button>()) buttons_.push_back(&o);
            // An object with a Text is handled as a label only, even if it has no ink; its Image,
            // if any, is not looked at.
            if (const Text* t = o.Get<Text>()) {
                if (auto ink = Ink(*t, screenPixels)) items_.push_back({&o, *ink, true, GroupOf(o), FrameOf(o)});
            } else if (const Image* image = o.Get<Image>(); image && image->color.a > 0.05f && o.rect()) {
                items_.push_back({&o, o.rect()->CanvasRect(), false, GroupOf(o), FrameOf(o)});
            }
        });
    });
}

std::vector<std::string> ScreenLayout::Faults(const World& world, Vec2 screenPixels) {
    Collect(world, screenPixels);
    std::vector<std::string> faults;
    // The canvas has a fixed width, and its height follows from the screen's pixel size, so the
    // same layout can fit one screen and run off another.
    const Rect screen{0, 0, kCanvasWidth, UiEvents::CanvasHeight(screenPixels)};
    for (const Item& item : items_) {
        const std::string path = PathOf(*item.object);
        if (item.label) {
            const Rect box = item.object->rect()->CanvasRect();
            if (!Inside(item.rect, box))
                faults.push_back(fmt::format("{}: \"{}\" needs {:.0f}x{:.0f}, its box is {:.0f}x{:.0f}", path,
                                             item.object->Get<Text>()->GetText(), item.rect.width, item.rect.height, box.width, box.height));
        }
        // Rows of a list may lie beyond the card or the screen until scrolled into view, so both
        // edge checks leave them out. Their text is still checked against its own box.
        const bool scrolls = InScrollingList(*item.object);
        if (item.frame && !scrolls && !Inside(item.rect, item.frame->rect()->CanvasRect()))
            faults.push_back(fmt::format("{}: drawn outside its card {}", path, PathOf(*item.frame)));
        // Something wholly off the screen is not reported; only an item that is partly on it and
        // crosses the edge is.
        const bool onScreen = Overlap(item.rect, screen);
        if (!item.frame && !scrolls && onScreen && !Inside(item.rect, screen)) faults.push_back(fmt::format("{}: runs off the screen", path));
    }
    for (size_t a = 0; a < items_.size(); ++a) {
        const Item& x = items_[a];
        if (!x.label) continue;
        // Starting after a reports each pair of labels once. Images are skipped on both sides,
        // since text normally lies on top of them.
        for (size_t b = a + 1; b < items_.size(); ++b) {
            const Item& y = items_[b];
            // A list scrolls under its header and footer, which are drawn over it on purpose.
            if (InScrollingList(*x.object) != InScrollingList(*y.object)) continue;
            // Labels of different groups may overlap, as one panel can be open above another.
            if (y.label && y.group == x.group && Overlap(x.rect, y.rect) && !IsDropShadow(*x.object, *y.object))
                faults.push_back(fmt::format("{} overlaps {}", PathOf(*x.object), PathOf(*y.object)));
        }
        for (const Object* button : buttons_) {
            // A button's own caption lies inside it by design, so a label and a button on one line
            // of the hierarchy are not compared.
            if (GroupOf(*button) != x.group || IsAncestor(button, x.object) || IsAncestor(x.object, button)) continue;
            if (InScrollingList(*x.object) != InScrollingList(*button)) continue;
            const Rect b = button->rect()->CanvasRect();
            if (b.width >= kCanvasWidth - kSlack) continue;   // a shade that closes its panel lies under everything
            // Only the rectangles are compared, not the drawing order, so text lying over a button
            // is reported in the same words.
            if (Overlap(x.rect, b)) faults.push_back(fmt::format("{} runs under {}", PathOf(*x.object), PathOf(*button)));
        }
    }
    return faults;
}

}  // namespace ts::test
