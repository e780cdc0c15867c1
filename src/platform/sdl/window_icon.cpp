// Drawing the window's icon.
#include "platform/sdl/window_icon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ts {
namespace {

struct Rgba { float r, g, b, a; };

// Source-over with straight, not premultiplied, alpha. White at 0.5 over an empty pixel gives oa
// 0.5 and colour 0.5 / 0.5 = 1, stored as 255 with alpha 128, so soft edges do not darken.
void Blend(uint8_t* px, Rgba c) {
    const float a = std::clamp(c.a, 0.f, 1.f);
    const float da = px[3] / 255.f, oa = a + da * (1 - a);
    // Nothing on either side: leaving the pixel alone avoids dividing by zero.
    if (oa <= 0) return;
    auto mix = [&](uint8_t d, float s) { return static_cast<uint8_t>(std::clamp((s * a + d / 255.f * da * (1 - a)) / oa, 0.f, 1.f) * 255.f + 0.5f); };
    px[0] = mix(px[0], c.r);
    px[1] = mix(px[1], c.g);
    px[2] = mix(px[2], c.b);
    px[3] = static_cast<uint8_t>(oa * 255.f + 0.5f);
}

// Coverage of a disc at a pixel, with a one-pixel soft edge.
float Disc(float x, float y, float cx, float cy, float r) {
    // For a radius of 24, a distance of 23.5 gives 1, 24 gives 0.5 and 24.5 gives 0.
    return std::clamp(r - std::hypot(x - cx, y - cy) + 0.5f, 0.f, 1.f);
}

}  // namespace

std::vector<uint8_t> WindowIconPixels(int n) {
    std::vector<uint8_t> px(static_cast<size_t>(n) * static_cast<size_t>(n) * 4, 0);
    // Shapes are laid out on a 64-unit grid; at n = 32 the ball's radius of 24 becomes 12.
    const float s = static_cast<float>(n) / 64.f;
    const float cx = 32 * s, cy = 38 * s, r = 24 * s;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)) * 4];
            // Samples at the pixel's centre.
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // The ball, lit from the upper left.
            if (float c = Disc(fx, fy, cx, cy, r); c > 0) {
                const float nx = (fx - cx) / r, ny = (fy - cy) / r;
                // Rows run downwards, so the upper left has negative nx and ny: (-0.6, -0.8) gives
                // 1, the opposite rim 0.1.
                const float light = std::clamp(0.55f - 0.45f * (nx * 0.6f + ny * 0.8f), 0.f, 1.f);
                Blend(p, {0.12f + 0.3f * light, 0.35f + 0.4f * light, 0.75f + 0.25f * light, c});
            }
            // Dots on the ball and one wall.
            const float dots[][2] = {{22, 36}, {34, 30}, {42, 44}, {28, 50}, {44, 32}};
            for (const auto& d : dots)
                if (float c = Disc(fx, fy, d[0] * s, d[1] * s, 2.6f * s); c > 0) Blend(p, {1, 0.9f, 0.35f, c});
            // Painted after the dots, so it covers any it meets.
            if (fx > 17 * s && fx < 24 * s && fy > 41 * s && fy < 47 * s) Blend(p, {0.95f, 0.3f, 0.3f, 1});
            // The stick standing on top.
            if (fx > 29.5f * s && fx < 34.5f * s && fy > 4 * s && fy < 16 * s) Blend(p, {1, 1, 1, 1});
            if (float c = Disc(fx, fy, 32 * s, 5 * s, 4 * s); c > 0) Blend(p, {1, 1, 1, c});
        }
    return px;
}

SDL_Surface* MakeWindowIcon() {
    const int n = 64;
    const std::vector<uint8_t> px = WindowIconPixels(n);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // Copied by rows because the surface's pitch may be wider than n * 4 bytes.
    for (int y = 0; y < n; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &px[static_cast<size_t>(y) * n * 4], static_cast<size_t>(n) * 4);
    return s;
}

}  // namespace ts
