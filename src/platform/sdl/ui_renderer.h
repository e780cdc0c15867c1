#pragma once
// The canvases over the 3D frame, lowest sort order first, each in hierarchy order: images
// (sprite region, tint, fill) and labels, collected into one vertex stream drawn in runs of one
// texture.
#include "platform/engine/engine.h"
#include "platform/sdl/render_context.h"
#include "platform/sdl/text_cache.h"
#include "platform/sdl/ui_geometry.h"

#include <vector>

namespace ts {

class UiRenderer {
public:
    void Draw(const Engine& engine, RenderContext& ctx, TextCache& texts, uint64_t frame);
    void Forget();

private:
    struct Batch { GLuint texture; GLint first; GLsizei count; };
    void Element(const Object& o);
    void AddImage(const Image& image, const RectTransform& rect);
    void AddLabel(const Text& text, const RectTransform& rect);
    void Append(GLuint texture, const Affine2& place, const Rect& uv, const Color& color);
    void Flush(RenderContext& ctx, float canvasHeight);

    std::vector<UiVertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<Vec2> shape_;
    std::vector<const Canvas*> canvases_;
    gl::StreamBuffer buffer_{GL_ARRAY_BUFFER};
    gl::VertexArray vao_;
    // What the element visits of this frame see.
    RenderContext* ctx_ = nullptr;
    TextCache* texts_ = nullptr;
    float pixelsPerUnit_ = 1;
    uint64_t frame_ = 0;
};

}  // namespace ts
