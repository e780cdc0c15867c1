// Drawing labels into textures once and keeping them while they do not change.
#include "platform/gl/text_cache.h"

#include "platform/engine/object.h"

#include <cmath>

namespace ts {
namespace {
// Keeps a rasterized picture for each Text and returns a quad that places it in the label's rect.
// Get builds a key from what shapes the pixels and calls Render when the key, the owner handle or
// the picture's storage no longer holds. The offset is worked out on each call, so moving a block
// within its rect needs no new picture. Purge relies on the frame numbers that Get records.
constexpr int kPad = 2;   // clear pixels around the ink: glyphs may overhang their advance
bool FitsToRect(const Text& text) { return text.minFontSize > 0 && text.minFontSize < text.fontSize; }
}

const TextQuad* TextCache::Get(const UiDrawItem& label, float pixelsPerUnit, uint64_t frame) {
    const Text& text = *label.text;
    const Vec2 rectSize = label.rectSize;
    Key key;
    key.version = text.Version();
    key.pixelsPerUnit = pixelsPerUnit;
    key.fontSize = text.fontSize;
    // Zero when the width does not shape the text, so resizing the rect alone does not change the
    // key.
    key.wrapWidth = text.wrap || text.ellipsis ? rectSize.x : 0;
    if (FitsToRect(text)) {
        key.minFontSize = text.minFontSize;
        key.fitHeight = rectSize.y;
    }
    key.r = text.color.r;
    key.g = text.color.g;
    key.b = text.color.b;
    key.alignment = text.alignment;
    key.wrap = text.wrap;
    key.ellipsis = text.ellipsis;
    key.bold = text.bold;
    Entry& e = entries_[&text];
    // An empty label has no picture to lose, so it is not laid out again each frame.
    const bool lost = !e.empty && (e.inAtlas ? !atlas_.Holds(e.slot) : !e.texture);   // the atlas started over
    // Entries are found by address, which a later Text may reuse; the handle tells the two apart.
    if (e.owner != text.SlotHandle() || !(e.key == key) || lost) {
        e.owner = text.SlotHandle();
        e.key = key;
        Render(label, key, e);
    }
    e.lastUsed = frame;
    if (e.empty) return nullptr;
    // The block (the texture less its padding) is placed by the label's alignment inside its
    // rect; it may overflow it.
    const Vec2 block = e.size - Vec2(2 * e.pad);
    // Alignment 5 gives column 2 and row 1: right, middle. In a rect 100 wide, a centred block of
    // 60 starts at 20.
    const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;   // row 0: top
    e.quad.offset.x = column == 0 ? 0 : (column == 1 ? (rectSize.x - block.x) * 0.5f : rectSize.x - block.x);
    e.quad.offset.y = row == 0 ? rectSize.y - block.y : (row == 1 ? (rectSize.y - block.y) * 0.5f : 0);
    // Steps back by the padding, so that the block and not its clear border meets the rect's edge.
    e.quad.offset -= Vec2(e.pad);
    e.quad.size = e.size;
    e.quad.texture = e.inAtlas ? atlas_.Texture() : e.texture.get();
    e.quad.uv = e.inAtlas ? atlas_.Uv(e.slot) : Rect{0, 0, 1, 1};
    return &e.quad;
}

void TextCache::Render(const UiDrawItem& label, const Key& key, Entry& e) {
    const Text& text = *label.text;
    TextLayoutRequest r;
    r.spans = label.spans;
    r.base = text.BaseStyle();
    r.pixelsPerUnit = key.pixelsPerUnit;
    r.wrap = text.wrap;
    // Layout works in pixels: 200 units at 1.5 pixels each give 300.
    r.maxWidth = key.wrapWidth * key.pixelsPerUnit;
    r.ellipsis = text.ellipsis;
    r.alignment = text.alignment;
    const Vec2 box = label.rectSize * key.pixelsPerUnit;
    const TextBlock block = FitsToRect(text) ? layout_.BuildFitting(r, box, text.minFontSize / text.fontSize) : layout_.Build(r);
    int w = 0, h = 0;
    ++rasterized_;
    e.empty = !TextLayout::Rasterize(block, kPad, pixels_, w, h);
    if (e.empty) return;
    // Place may start the atlas over, after which labels placed earlier fail Holds and are
    // rendered again at their next Get.
    if (auto slot = atlas_.Place(w, h, pixels_)) {
        e.slot = *slot;
        e.inAtlas = true;
        e.texture.Reset();
    } else {   // larger than the whole atlas: a texture of its own
        e.inAtlas = false;
        if (!e.texture) e.texture = gl::MakeTexture();
        glBindTexture(GL_TEXTURE_2D, e.texture.get());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    e.size = Vec2(static_cast<float>(w), static_cast<float>(h)) / key.pixelsPerUnit;
    e.pad = static_cast<float>(kPad) / key.pixelsPerUnit;
}

void TextCache::Purge(uint64_t frame) {
    // An entry idle for 120 frames stays, at 121 it goes. The subtraction is unsigned, so `frame`
    // must not lie behind a recorded lastUsed.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = frame - it->second.lastUsed > 120 ? entries_.erase(it) : std::next(it);
}

void TextCache::Forget() {
    // Names are dropped before the entries, so that clearing them leaves no dead name to delete.
    for (auto& [key, e] : entries_) e.texture.Forget();
    entries_.clear();
    atlas_.Forget();
}

}  // namespace ts
