// The triangles of an image's visible part for each fill method.
#include "platform/engine/ui_geometry.h"

#include "platform/engine/object.h"

#include <algorithm>
#include <cmath>

namespace ts {
namespace {

constexpr float kPi = 3.14159265358979f;

Vec2 Rotate(Vec2 v, float c, float s) { return {c * v.x - s * v.y, s * v.x + c * v.y}; }

// Where a ray from the square's centre at this angle leaves the unit square.
Vec2 BorderPoint(float angle) {
    const Vec2 d{std::cos(angle), std::sin(angle)};
    // Dividing by the larger component puts that coordinate exactly on an edge. At 45 degrees both
    // are 0.707, which gives the corner (1, 1). The larger one is never below about 0.707, so the
    // division is sound for every angle.
    const float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return Vec2(0.5f) + d * (0.5f / m);
}

void Quad(std::vector<Vec2>& out, float s0, float t0, float s1, float t1) {
    out.insert(out.end(), {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t0}, {s1, t1}, {s0, t1}});
}

void Radial(std::vector<Vec2>& out, float amount, int origin, bool clockwise) {
    // Origins: 0 bottom, 1 right, 2 top, 3 left; clockwise turns toward smaller angles.
    const float start = (-0.5f + 0.5f * static_cast<float>(origin & 3)) * kPi;
    const float end = start + amount * 2 * kPi * (clockwise ? -1.f : 1.f);
    const float quarter = kPi * 0.5f, first = kPi * 0.25f;   // corners lie at 45 degrees + k * 90
    // Room for the start, at most six corners and the end: the loops stop at n = 7 so the end
    // always fits.
    float angles[8];
    int n = 0;
    angles[n++] = start;
    // The square's corners inside the sweep keep the outline exact.
    if (clockwise) {
        // Finds the first corner strictly past the start. From the bottom at -90 degrees, (-90 -
        // 45) / 90 is -1.5, rounded up to -1, less one is -2, so the corner is 45 - 180 = -135.
        // With an amount of 0.25 the end is -180, and that is the only corner between them.
        for (float c = first + (std::ceil((start - first) / quarter) - 1) * quarter; c > end && n < 7; c -= quarter)
            angles[n++] = c;
    } else {
        for (float c = first + (std::floor((start - first) / quarter) + 1) * quarter; c < end && n < 7; c += quarter)
            angles[n++] = c;
    }
    angles[n++] = end;
    const Vec2 centre{0.5f, 0.5f};
    // A fan around the centre, one triangle for each neighbouring pair of angles; without the
    // corner angles a triangle would cut straight across the corner.
    for (int i = 0; i + 1 < n; ++i) out.insert(out.end(), {centre, BorderPoint(angles[i]), BorderPoint(angles[i + 1])});
}

}  // namespace

void Affine2::RotateAbout(Vec2 centre, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    // The origin is a point and turns about the centre; the axes are directions, so they turn
    // without the offset.
    origin = centre + Rotate(origin - centre, c, s);
    xAxis = Rotate(xAxis, c, s);
    yAxis = Rotate(yAxis, c, s);
}

void FillTriangles(FillMethod method, float amount, int origin, bool clockwise, std::vector<Vec2>& out) {
    amount = Clamp01(amount);
    if (method == FillMethod::None || (amount >= 1 && method != FillMethod::Radial360)) {
        Quad(out, 0, 0, 1, 1);
        return;
    }
    // Nothing is appended for an empty fill, which UiDrawList::AddImage takes as a reason to drop
    // the item.
    if (amount <= 0) return;
    switch (method) {
        case FillMethod::Horizontal:
            // Origin 1 fills from the far side: an amount of 0.25 covers s from 0.75 to 1. Any
            // other origin fills from 0.
            if (origin == 1) Quad(out, 1 - amount, 0, 1, 1);
            else Quad(out, 0, 0, amount, 1);
            break;
        case FillMethod::Vertical:
            if (origin == 1) Quad(out, 0, 1 - amount, 1, 1);
            else Quad(out, 0, 0, 1, amount);
            break;
        case FillMethod::Radial360:
            if (amount >= 1) Quad(out, 0, 0, 1, 1);
            else Radial(out, amount, origin, clockwise);
            break;
        case FillMethod::None: break;
    }
}

namespace {
float ZRotation(const Quat& q) {
    // Returns an exact 0 for an unrotated object, so that CanvasPlacement can skip it with a plain
    // comparison.
    if (std::fabs(q.z) < 1e-7f && std::fabs(q.x) < 1e-7f && std::fabs(q.y) < 1e-7f) return 0;
    return std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
}
}  // namespace

Affine2 CanvasPlacement(const RectTransform& rect, bool units) {
    const RectTransform::Placement pl = rect.ToCanvas();
    // For scale 2 and size 100 the axis is 200 long when the input runs over 0..1, but 2 when it
    // runs over the rect's own 0..100.
    const Vec2 span = units ? pl.scale : pl.scale * pl.size;
    Affine2 a{pl.origin, {span.x, 0}, {0, span.y}};
    // Rotations are applied from the object outward. Each centre comes from the placement before
    // these turns, so the inner turn has to come first and the parent's turn then carries its
    // result along. The walk stops at the nearest canvas, whose own rotation is not applied.
    for (const Object* o = &rect.object(); o; o = o->Parent()) {
        if (o->Get<Canvas>()) break;
        const float angle = ZRotation(o->transform.LocalRotation());
        if (angle == 0) continue;
        const RectTransform* r = o->rect();
        if (!r) continue;
        const RectTransform::Placement p = r->ToCanvas();
        a.RotateAbout(p.origin + p.scale * r->pivot * p.size, angle);
    }
    return a;
}

void AppendTriangles(std::vector<UiVertex>& out, std::span<const Vec2> st, const Affine2& place, const Rect& uv,
                     const Color& color) {
    for (const Vec2& p : st) {
        // Position and texture coordinates come from the same unit-square point, so a partly
        // filled image shows a cut of its picture instead of a squeezed one.
        const Vec2 q = place(p);
        out.push_back({q.x, q.y, uv.x + uv.width * p.x, uv.y + uv.height * p.y, color.r, color.g, color.b, color.a});
    }
}

}  // namespace ts
