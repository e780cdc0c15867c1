#pragma once
// The canvases over the 3D frame: the engine's UI draw list, its images and rasterised labels
// uploaded as one vertex stream and drawn in runs of one texture.
#include "platform/engine/engine.h"
#include "platform/engine/ui_draw_list.h"
#include "platform/engine/ui_geometry.h"
#include "platform/gl/render_context.h"
#include "platform/gl/text_cache.h"

#include <vector>

namespace ts {

class UiRenderer {
public:
    void Draw(const Engine& engine, RenderContext& ctx, TextCache& texts, uint64_t frame);
    void Forget();

private:
    struct Batch { GLuint texture; GLint first; GLsizei count; };
    void Upload();                            // every item of the list into vertices and batches
    void AddImage(const UiDrawItem& image);
    void AddLabel(const UiDrawItem& label);
    void Append(GLuint texture, std::span<const Vec2> shape, const Affine2& place, const Rect& uv, const Color& color);
    void Flush(RenderContext& ctx, float canvasHeight);

    UiDrawList list_;
    std::vector<UiVertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<Vec2> labelShape_;
    gl::StreamBuffer buffer_{GL_ARRAY_BUFFER};
    gl::VertexArray vao_;
    // What the element visits of this frame see.
    RenderContext* ctx_ = nullptr;
    TextCache* texts_ = nullptr;
    float pixelsPerUnit_ = 1;
    uint64_t frame_ = 0;
};

}  // namespace ts
