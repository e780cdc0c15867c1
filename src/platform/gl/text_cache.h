#pragma once
// Labels drawn into textures once and kept while they do not change: a label costs a lookup per
// frame until its text, size, colour or layout does, or the screen's scale changes.
#include "platform/engine/handle.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_draw_list.h"
#include "platform/gl/gl_objects.h"
#include "platform/gl/text_atlas.h"
#include "platform/gl/text_layout.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ts {

struct TextQuad {
    GLuint texture = 0;         // the atlas, or the label's own texture when it is too large for it
    Rect uv{0, 0, 1, 1};
    Vec2 size{0, 0};            // canvas units (before the label's scale)
    Vec2 offset{0, 0};          // lower-left corner inside the label's rect, canvas units
};

class TextCache {
public:
    explicit TextCache(FontSource& fonts) : layout_(fonts) {}
    // A label item's texture and where it goes in its rect; nullptr when it shows nothing.
    const TextQuad* Get(const UiDrawItem& label, float pixelsPerUnit, uint64_t frame);
    void Purge(uint64_t frame);             // labels not drawn for a while
    void Forget();                          // the context is gone
    void Clear() { entries_.clear(); atlas_.Reset(); }
    size_t Rasterized() const { return rasterized_; }   // labels drawn into textures so far
    size_t Size() const { return entries_.size(); }
    TextAtlas& Atlas() { return atlas_; }

private:
    struct Key {
        uint32_t version = 0;
        float pixelsPerUnit = 0, fontSize = 0, wrapWidth = 0, fitHeight = 0, minFontSize = 0;
        float r = 0, g = 0, b = 0;           // alpha is applied when drawn, so fades cost nothing
        TextAlign alignment = TextAlign::MiddleCenter;
        bool wrap = false, ellipsis = false, bold = false;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Handle owner;
        Key key;
        gl::Texture texture;     // only for a label too large for the atlas
        AtlasSlot slot;
        bool inAtlas = false;
        Vec2 size{0, 0};         // of the texture, canvas units
        float pad = 0;           // its clear border, canvas units
        bool empty = true;
        uint64_t lastUsed = 0;
        TextQuad quad;
    };
    void Render(const UiDrawItem& label, const Key& key, Entry& entry);

    TextLayout layout_;
    TextAtlas atlas_;
    std::unordered_map<const Text*, Entry> entries_;
    std::vector<uint8_t> pixels_;
    size_t rasterized_ = 0;
};

}  // namespace ts
