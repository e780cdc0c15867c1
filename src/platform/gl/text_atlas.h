#pragma once
// One texture for every label and for the canvas's plain rectangles, so that the UI draws in a
// few batches. Labels are packed in shelves; when it is full it starts over, and the labels
// drawn after that take new places (entries know the generation they were placed in).
#include "platform/engine/math.h"
#include "platform/gl/gl_objects.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ts {

struct AtlasSlot {
    int x = 0, y = 0, width = 0, height = 0;
    uint32_t generation = 0;
};

class TextAtlas {
public:
    static constexpr int kSize = 1024;
    // A place for w x h pixels (rows bottom-up), uploaded there; none when it cannot fit even empty.
    std::optional<AtlasSlot> Place(int w, int h, const std::vector<uint8_t>& rgba);
    bool Holds(const AtlasSlot& s) const { return texture_ && s.generation == generation_; }
    Rect Uv(const AtlasSlot& s) const;          // texture coordinates of a slot
    Rect WhiteUv() const;                        // a spot of white, for plain rectangles
    GLuint Texture();                            // made (with its white corner) on first use
    void Forget();
    void Reset() { texture_.Reset(); }
    uint32_t Generation() const { return generation_; }

private:
    void StartOver();
    struct Shelf { int y, height, x; };
    gl::Texture texture_;
    std::vector<Shelf> shelves_;
    int nextY_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace ts
