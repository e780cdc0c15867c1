// One texture for all labels and plain rectangles, packed in shelves, so the UI draws in few runs.
#include "platform/gl/text_atlas.h"

namespace ts {
namespace {
constexpr int kWhite = 4;   // a white square in the lower-left corner
constexpr int kGap = 1;     // clear pixels between slots, so filtering never bleeds across
}  // namespace

GLuint TextAtlas::Texture() {
    if (!texture_) StartOver();
    return texture_.get();
}

void TextAtlas::StartOver() {
    if (!texture_) {
        texture_ = gl::MakeTexture();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, texture_.get());
    const std::vector<uint8_t> white(kWhite * kWhite * 4, 255);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhite, kWhite, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    shelves_.clear();
    shelves_.push_back({0, kWhite + kGap, kWhite + kGap});
    nextY_ = kWhite + kGap;
    ++generation_;
}

std::optional<AtlasSlot> TextAtlas::Place(int w, int h, const std::vector<uint8_t>& rgba) {
    if (w <= 0 || h <= 0 || w + kGap > kSize || h + kGap > kSize - kWhite - kGap) return std::nullopt;
    if (!texture_) StartOver();
    auto find = [&]() -> Shelf* {
        for (Shelf& s : shelves_)
            if (h <= s.height && s.height <= h + h / 2 + 4 && s.x + w + kGap <= kSize) return &s;   // a shelf of about this height
        if (nextY_ + h + kGap > kSize) return nullptr;
        shelves_.push_back({nextY_, h + kGap, 0});
        nextY_ += h + kGap;
        return &shelves_.back();
    };
    Shelf* shelf = find();
    if (!shelf) {   // full: start over; labels still on screen come back as they are drawn
        StartOver();
        shelf = find();
        if (!shelf) return std::nullopt;
    }
    AtlasSlot slot{shelf->x, shelf->y, w, h, generation_};
    shelf->x += w + kGap;
    glBindTexture(GL_TEXTURE_2D, texture_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return slot;
}

Rect TextAtlas::Uv(const AtlasSlot& s) const {
    const float k = 1.f / kSize;
    return {static_cast<float>(s.x) * k, static_cast<float>(s.y) * k, static_cast<float>(s.width) * k, static_cast<float>(s.height) * k};
}

Rect TextAtlas::WhiteUv() const {
    const float c = (kWhite * 0.5f) / kSize;
    return {c, c, 0, 0};
}

void TextAtlas::Forget() {
    texture_.Forget();
    shelves_.clear();
    nextY_ = 0;
}

}  // namespace ts
