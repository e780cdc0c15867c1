#pragma once
// The shapes the canvas draws: an image's visible part for its fill method, as triangles in
// the rect's unit square (s, t in 0..1, origin lower-left), and the 2D map onto the canvas.
#include "platform/engine/math.h"
#include "platform/engine/ui.h"

#include <span>
#include <vector>

namespace ts {

struct UiVertex { float x, y, u, v, r, g, b, a; };

// p(s, t) = origin + xAxis * s + yAxis * t, in canvas units.
struct Affine2 {
    Vec2 origin{0, 0}, xAxis{1, 0}, yAxis{0, 1};
    Vec2 operator()(Vec2 st) const { return origin + xAxis * st.x + yAxis * st.y; }
    void RotateAbout(Vec2 centre, float radians);
};

// Corners of the filled part as a triangle list in the unit square (three points each).
void FillTriangles(FillMethod method, float amount, int origin, bool clockwise, std::vector<Vec2>& out);

// Where a UI object lies: its rect scaled and placed on the canvas, turned about the pivots of
// it and its parents by their z rotations. Maps the rect's own units (0..size) when `units`.
Affine2 CanvasPlacement(const RectTransform& rect, bool units);

// Appends triangles for the points `st` of the unit square mapped by `place`, uv by `uv`.
void AppendTriangles(std::vector<UiVertex>& out, std::span<const Vec2> st, const Affine2& place, const Rect& uv,
                     const Color& color);

}  // namespace ts
