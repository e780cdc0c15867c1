/*
 * Gathers the enabled canvases into one triangle stream and draws it over the frame. Draw picks
 * and sorts the canvases, then Element passes each visited object's Image and Text through
 * AddImage and AddLabel to Append, which grows vertices_ and opens a batch whenever the texture
 * changes; Flush uploads the stream and draws the batches. The visits read ctx_, texts_,
 * pixelsPerUnit_ and frame_, so Draw sets these before it walks any canvas.
 */
#include "platform/sdl/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace ts {
namespace {

// Starts at the parent, so an object's own Canvas does not count. Draw thus takes just outermost
// canvases as roots, and a nested canvas's sortOrder plays no part in the sort.
bool HasCanvasAbove(const Object& o) {
    for (const Object* p = o.Parent(); p; p = p->Parent())
        if (p->Get<Canvas>()) return true;
    return false;
}

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The sprite's part of its texture, in texture coordinates.
Rect SpriteUv(const Sprite* sprite) {
    // Falls back to the whole texture, which also keeps the divisions below away from zero sizes.
    // Otherwise a region at x 64, 32 wide, in a texture 256 wide gives 0.25 and 0.125.
    if (!sprite || !sprite->texture || sprite->texture->width <= 0 || sprite->texture->height <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(sprite->texture->width), h = static_cast<float>(sprite->texture->height);
    const Rect& r = sprite->region;
    if (r.width <= 0 || r.height <= 0) return {0, 0, 1, 1};
    return {r.x / w, r.y / h, r.width / w, r.height / h};
}

// Shrinks the placement to the sprite's proportions, centred in the rect.
void FitAspect(Affine2& place, const Sprite& sprite) {
    const float sw = sprite.region.width > 0 ? sprite.region.width : static_cast<float>(sprite.texture ? sprite.texture->width : 1);
    const float sh = sprite.region.height > 0 ? sprite.region.height : static_cast<float>(sprite.texture ? sprite.texture->height : 1);
    const float rw = glm::length(place.xAxis), rh = glm::length(place.yAxis);
    if (sw <= 0 || sh <= 0 || rw <= 0 || rh <= 0) return;
    // A 100 x 100 sprite in a 200 x 100 rect has want 1 and have 2, so k is 0.5: the origin moves
    // a quarter along xAxis and xAxis halves, leaving 50 free on both sides. The origin must move
    // first, while the axis still has its full length.
    const float want = sw / sh, have = rw / rh;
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

void UiRenderer::Append(GLuint texture, const Affine2& place, const Rect& uv, const Color& color) {
    if (shape_.empty()) return;
    // Compares with the last batch alone: joining an earlier batch of the same texture would draw
    // this element beneath what was added in between.
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, static_cast<GLint>(vertices_.size()), 0});
    AppendTriangles(vertices_, shape_, place, uv, color);
    batches_.back().count = static_cast<GLsizei>(vertices_.size()) - batches_.back().first;
}

void UiRenderer::AddImage(const Image& image, const RectTransform& rect) {
    const Sprite* sprite = image.sprite.get();
    // Zero means no texture of its own, whether the sprite is missing or the cache gave none; both
    // end up as a plain tinted rectangle.
    GLuint texture = sprite && sprite->texture ? ctx_->textures.Get(sprite->texture, false) : 0;
    // A plain rectangle samples the atlas's white corner, so it batches with the labels.
    const Rect uv = texture ? SpriteUv(sprite) : texts_->Atlas().WhiteUv();
    if (!texture) texture = texts_->Atlas().Texture();
    Color color = image.color;
    // A button on the same object multiplies its state colour into the image's, and disabled wins
    // over pressed.
    if (const Button* b = image.object().Get<Button>())
        color = Times(color, !b->interactable ? b->disabledColor : (b->pressed ? b->pressedColor : b->normalColor));
    if (color.a <= 0) return;
    Affine2 place = CanvasPlacement(rect, false);
    if (image.preserveAspect && sprite) FitAspect(place, *sprite);
    shape_.clear();
    FillTriangles(image.fillMethod, image.fillAmount, image.fillOrigin, image.fillClockwise, shape_);
    Append(texture, place, uv, color);
}

void UiRenderer::AddLabel(const Text& text, const RectTransform& rect) {
    if (text.color.a <= 0 || text.GetText().empty()) return;
    const TextQuad* quad = texts_->Get(text, rect.Size(), pixelsPerUnit_, frame_);
    if (!quad || !quad->texture) return;
    const Affine2 units = CanvasPlacement(rect, true);
    // Scales the unit axes to the quad: with upright axes, an offset of (10, 4) and a size of (80,
    // 20) give axes (80, 0) and (0, 20), starting 10 and 4 from the rect's origin.
    Affine2 place{units(quad->offset), units.xAxis * quad->size.x, units.yAxis * quad->size.y};
    // Upright text at its own scale lands on whole pixels, so it stays sharp.
    if (units.xAxis == Vec2(1, 0) && units.yAxis == Vec2(0, 1))
        place.origin = glm::round(place.origin * pixelsPerUnit_) / pixelsPerUnit_;
    shape_.clear();
    FillTriangles(FillMethod::None, 1, 0, true, shape_);
    // The label's alpha is its one colour channel applied here; red, green and blue stay 1.
    Append(quad->texture, place, quad->uv, Color(1, 1, 1, text.color.a));
}

void UiRenderer::Element(const Object& o) {
    const RectTransform* rect = o.rect();
    if (!rect) return;
    if (const Image* img = o.Get<Image>(); img && img->enabled) AddImage(*img, *rect);
    if (const Text* txt = o.Get<Text>(); txt && txt->enabled) AddLabel(*txt, *rect);
}

void UiRenderer::Flush(RenderContext& ctx, float canvasHeight) {
    if (vertices_.empty()) return;
    // Made on the first flush that has vertices. The enabled attributes are stored in the vertex
    // array, so once is enough.
    if (!vao_) {
        vao_ = gl::MakeVertexArray();
        glBindVertexArray(vao_.get());
        for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    }
    glBindVertexArray(vao_.get());
    buffer_.Upload(vertices_.data(), vertices_.size() * sizeof(UiVertex));
    constexpr GLsizei stride = sizeof(UiVertex);
    // Each call records the buffer bound to GL_ARRAY_BUFFER at that moment, so these follow the
    // upload. A vertex holds two floats at byte 0, two at 8 and four at 16.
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
    // Without the depth test the order of the batches alone decides what covers what.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha takes a source factor of one so that an opaque target stays opaque: 0.5 over 1 gives
    // 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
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
    canvases_.clear();
    engine.world.Each<Canvas>([&](const Canvas& c) {
        if (c.enabled && c.object().ActiveInHierarchy() && !HasCanvasAbove(c.object())) canvases_.push_back(&c);
    });
    if (canvases_.empty()) return;
    // A stable insertion sort: canvases are few, and ties keep their creation order.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j - 1]->sortOrder > canvases_[j]->sortOrder; --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    ctx_ = &ctx;
    texts_ = &texts;
    frame_ = frame;
    // At least one pixel of width keeps the scale above zero, since AddLabel divides by it.
    pixelsPerUnit_ = static_cast<float>(std::max(1, engine.screen.width)) / kCanvasWidth;
    texts.Atlas().Texture();
    // Read after the Texture call above, so a change made by that call is not mistaken for a
    // restart during the pass.
    const uint32_t generation = texts.Atlas().Generation();
    for (const Canvas* c : canvases_) ForEachDrawn(c->object(), [this](const Object& o) { Element(o); });
    if (texts.Atlas().Generation() != generation) {
        // The atlas filled up and started over in this pass: what was placed before is gone
        // from it, so the pass runs once more with every label in the new one.
        vertices_.clear();
        batches_.clear();
        for (const Canvas* c : canvases_) ForEachDrawn(c->object(), [this](const Object& o) { Element(o); });
    }
    Flush(ctx, engine.screen.CanvasHeight());
}

void UiRenderer::Forget() {
    buffer_.Forget();
    vao_.Forget();
}

}  // namespace ts
