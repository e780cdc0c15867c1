// Drawing the engine's UI draw list over the 3D frame.
#include "platform/gl/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace ts {

// Only the newest batch is checked for a match, so triangles keep the order of the list and later
// items cover earlier ones. Textures A, A, B, A therefore give three batches; merging the last A
// into the first would slip it under B.
void UiRenderer::Append(GLuint texture, std::span<const Vec2> shape, const Affine2& place, const Rect& uv, const Color& color) {
    if (shape.empty()) return;
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, static_cast<GLint>(vertices_.size()), 0});
    AppendTriangles(vertices_, shape, place, uv, color);
    // Measured from the vector's growth, because AppendTriangles decides how many vertices a shape
    // adds: a batch with first 12 in a vector now 18 long has count 6.
    batches_.back().count = static_cast<GLsizei>(vertices_.size()) - batches_.back().first;
}

void UiRenderer::AddImage(const UiDrawItem& image) {
    // Zero covers both an image without a sprite and a lookup that gave no texture; either is
    // drawn as a plain rectangle in the image's colour.
    GLuint texture = image.sprite ? ctx_->textures.Get(image.sprite->texture, false) : 0;
    // A plain rectangle samples the atlas's white corner, so it batches with the labels.
    const Rect uv = texture ? image.uv : texts_->Atlas().WhiteUv();
    if (!texture) texture = texts_->Atlas().Texture();
    Append(texture, list_.Shape(image), image.place, uv, image.color);
}

void UiRenderer::AddLabel(const UiDrawItem& label) {
    const TextQuad* quad = texts_->Get(label, pixelsPerUnit_, frame_);
    if (!quad || !quad->texture) return;
    const Affine2& units = label.units;
    Affine2 place{units(quad->offset), units.xAxis * quad->size.x, units.yAxis * quad->size.y};
    // Upright text at its own scale lands on whole pixels, so it stays sharp.
    if (units.xAxis == Vec2(1, 0) && units.yAxis == Vec2(0, 1))
        place.origin = glm::round(place.origin * pixelsPerUnit_) / pixelsPerUnit_;
    if (labelShape_.empty()) FillTriangles(FillMethod::None, 1, 0, true, labelShape_);
    // The texture already holds the text's own colours, so the tint is white and carries just the
    // alpha.
    Append(quad->texture, labelShape_, place, quad->uv, Color(1, 1, 1, label.color.a));
}

// Starts from empty vectors, so Draw can run it twice in one frame without doubling anything.
void UiRenderer::Upload() {
    vertices_.clear();
    batches_.clear();
    for (const UiDrawItem& item : list_.Items()) {
        if (item.kind == UiDrawItem::Kind::Image) AddImage(item);
        else AddLabel(item);
    }
}

void UiRenderer::Flush(RenderContext& ctx, float canvasHeight) {
    if (vertices_.empty()) return;
    if (!vao_) {
        vao_ = gl::MakeVertexArray();
        glBindVertexArray(vao_.get());
        for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    }
    glBindVertexArray(vao_.get());
    buffer_.Upload(vertices_.data(), vertices_.size() * sizeof(UiVertex));
    constexpr GLsizei stride = sizeof(UiVertex);
    // Each pointer call records the buffer bound at that moment, so these follow the upload.
    // Position, uv and colour begin at bytes 0, 8 and 16 of a vertex.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    const gl::UiProgram& p = ctx.shaders.Ui();
    if (!p.program) return;
    glUseProgram(p.program.get());
    const Mat4 projection = glm::ortho(0.f, kCanvasWidth, 0.f, canvasHeight, -1.f, 1.f);
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1i(p.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: half-transparent over 1
    // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ctx.stats.drawCalls++;
    }
    glBindVertexArray(0);
    ctx.stats.uiTriangles += static_cast<int>(vertices_.size() / 3);
}

void UiRenderer::Draw(const Engine& engine, RenderContext& ctx, TextCache& texts, uint64_t frame) {
    vertices_.clear();
    batches_.clear();
    list_.Build(engine.world);
    if (list_.CanvasCount() == 0) return;
    // Borrowed for this call: AddImage and AddLabel dereference both, so they are set before
    // Upload.
    ctx_ = &ctx;
    texts_ = &texts;
    frame_ = frame;
    // The lower bound of one pixel keeps the scale above zero, since AddLabel divides by it.
    pixelsPerUnit_ = static_cast<float>(std::max(1, engine.screen.width)) / kCanvasWidth;
    texts.Atlas().Texture();
    const uint32_t generation = texts.Atlas().Generation();
    Upload();
    if (texts.Atlas().Generation() != generation) {
        // The atlas filled up and started over in this pass: what was placed before is gone
        // from it, so the pass runs once more with every label in the new one.
        Upload();
    }
    Flush(ctx, engine.screen.CanvasHeight());
}

void UiRenderer::Forget() {
    buffer_.Forget();
    vao_.Forget();
}

}  // namespace ts
