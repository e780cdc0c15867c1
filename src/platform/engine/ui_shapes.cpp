// Painting the rounded interface shapes: a signed distance per pixel gives one pixel of smoothing.
#include "platform/engine/ui_shapes.h"

#include "platform/engine/render.h"
#include "platform/engine/resources.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace ts {

namespace {

// Distance to a rounded box centred on the origin (negative inside).
float RoundedBox(Vec2 p, Vec2 half, float radius) {
    // `q` is measured from the centre of the corner arc. With half 10 and radius 4, the point (10,
    // 0) gives q (4, -6) and distance 4 + 0 - 4 = 0, on the edge; (10, 10) gives q (4, 4) and
    // about 1.66, outside the rounding.
    const Vec2 q = glm::abs(p) - half + Vec2(radius);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

// Half the canvas size is sharp enough on every screen we target and keeps textures small.
struct Pixels {
    // A 200 by 100 shape with radius 36 becomes 100 by 50 with radius 18. Fractions are cut off,
    // so sizes 200 and 201 end up sharing one sprite.
    int w, h, r;
    explicit Pixels(Vec2 size, float radius)
        : w(std::max(8, static_cast<int>(size.x * 0.5f))), h(std::max(8, static_cast<int>(size.y * 0.5f))),
          r(static_cast<int>(radius * 0.5f)) {}
};

std::shared_ptr<Sprite> Cached(Resources& resources, const std::string& path, int w, int h, std::function<float(Vec2)> distance) {
    // A sprite already stored under the path is returned and `distance` is ignored, so the path
    // must name every value that changes the shape.
    if (auto s = resources.LoadSprite(path)) return s;
    auto texture = std::make_shared<Texture>();
    texture->width = w;
    texture->height = h;
    // Painting is only stored here, not run. The lambda owns the distance function, and the
    // callers capture by value, so nothing refers to a finished call.
    texture->paint = [distance = std::move(distance)](Texture& t) {
        // Every channel starts at 255, making the shape white; the loop then writes alpha alone.
        t.pixels.assign(static_cast<size_t>(t.width) * t.height * 4, 255);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                // The pixel's centre relative to the texture's centre: in a width of 8, column 0
                // lies at -3.5.
                const Vec2 p{static_cast<float>(x) + 0.5f - t.width * 0.5f, static_cast<float>(y) + 0.5f - t.height * 0.5f};
                // Coverage falls from 1 at half a pixel inside the edge to 0 at half a pixel
                // outside, and is 0.5 on the edge itself.
                const float cover = std::clamp(0.5f - distance(p), 0.f, 1.f);
                t.pixels[(static_cast<size_t>(y) * t.width + x) * 4 + 3] = static_cast<uint8_t>(std::lround(cover * 255));
            }
    };
    auto sprite = std::make_shared<Sprite>();
    sprite->region = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    sprite->texture = std::move(texture);
    sprite->name = path;
    resources.AddSprite(path, sprite);
    return sprite;
}

}  // namespace

std::shared_ptr<Sprite> RoundedRectSprite(Resources& resources, Vec2 size, float radius) {
    const Pixels px(size, radius);
    // The box ends half a pixel inside the texture, on the centres of the outermost pixels: a
    // width of 100 gives 49.5, so straight edges get half coverage there.
    const Vec2 half{px.w * 0.5f - 0.5f, px.h * 0.5f - 0.5f};
    // A radius beyond the shorter half is cut to it, which gives fully round ends.
    const float r = std::min(static_cast<float>(px.r), std::min(half.x, half.y));
    return Cached(resources, fmt::format("Zorvik/Images/Ui/Round_{}x{}_{}", px.w, px.h, px.r), px.w, px.h,
                  [half, r](Vec2 p) { return RoundedBox(p, half, r); });
}

std::shared_ptr<Sprite> RoundedFrameSprite(Resources& resources, Vec2 size, float radius, float thickness) {
    const Pixels px(size, radius);
    // A thin frame keeps at least one pixel, as a band of 0 would leave next to nothing to see.
    const int band = std::max(1, static_cast<int>(thickness * 0.5f));
    const Vec2 half{px.w * 0.5f - 0.5f, px.h * 0.5f - 0.5f};
    const float r = std::min(static_cast<float>(px.r), std::min(half.x, half.y));
    return Cached(resources, fmt::format("Zorvik/Images/Ui/Frame_{}x{}_{}_{}", px.w, px.h, px.r, band), px.w, px.h,
                  [half, r, band](Vec2 p) {
                      const float d = RoundedBox(p, half, r);
                      // Negative only between the outer edge and `band` pixels inside it. With a
                      // band of 3, d = -1 gives -1, in the frame, while d = -5 gives 2, in the
                      // hole.
                      return std::max(d, -d - static_cast<float>(band));
                  });
}

}  // namespace ts
