// The shapes of filled images and the placement of rotated UI, as plain geometry.
#include "platform/engine/ui_geometry.h"

#include "platform/engine/world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ts::test {
namespace {

// Adds up half the cross product of each triangle's edges. Winding does not matter, but
// overlapping triangles count twice, so a shape that covers a spot more than once comes out too
// large.
float Area(const std::vector<Vec2>& tris) {
    float a = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
        a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}

// Weights the middle of each triangle by its area, so the result does not depend on how the shape
// is cut up. An empty or flat shape gives zero instead of a division by zero.
Vec2 Centroid(const std::vector<Vec2>& tris) {
    Vec2 c{0, 0};
    float total = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
        const float a = std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
        c += (tris[i] + tris[i + 1] + tris[i + 2]) / 3.f * a;
        total += a;
    }
    return total > 0 ? c / total : c;
}

// Linear fills cover the amount of the image; a radial fill sweeps the amount of a full turn,
// which covers the same share of the square at every eighth (each 45 degrees holds 1/8 of it).
TEST(FillShape, CoveredAreaIsTheFillAmountForEveryMethod) {
    // The linear methods also run with all four origins and both directions, none of which may
    // change how much is covered.
    for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360})
        for (int origin = 0; origin < 4; ++origin)
            for (bool cw : {true, false})
                for (float amount : {0.f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.875f, 1.f}) {
                    std::vector<Vec2> t;
                    FillTriangles(m, amount, origin, cw, t);
                    EXPECT_NEAR(Area(t), amount, 1e-4f)
                        << "method " << static_cast<int>(m) << " origin " << origin << " cw " << cw << " amount " << amount;
                    // The area alone could be right for a shape that sticks out of the image, so
                    // each corner is held to the unit square too. With an amount of 0 there may be
                    // no corners to check.
                    for (const Vec2& p : t) {
                        EXPECT_GE(p.x, -1e-5f);
                        EXPECT_LE(p.x, 1 + 1e-5f);
                        EXPECT_GE(p.y, -1e-5f);
                        EXPECT_LE(p.y, 1 + 1e-5f);
                    }
                }
    std::vector<Vec2> none;
    // The amount of 0.2 must be ignored here.
    FillTriangles(FillMethod::None, 0.2f, 0, true, none);
    EXPECT_NEAR(Area(none), 1, 1e-6f) << "without a fill method the whole image shows";
}

// These amounts lie between the eighths, where the covered area no longer matches the share of the
// turn, so the angle itself is measured.
TEST(FillShape, RadialFillEndsAtTheAngleOfItsAmount) {
    constexpr float kPi = 3.14159265f;
    for (int origin = 0; origin < 4; ++origin)
        for (bool cw : {true, false})
            for (float amount : {0.1f, 0.3f, 0.6f, 0.93f}) {
                std::vector<Vec2> t;
                FillTriangles(FillMethod::Radial360, amount, origin, cw, t);
                ASSERT_GE(t.size(), 3u);
                // This relies on the order of the points: the second lies on the edge where the
                // sweep starts and the last on the edge where it ends. Both are taken from the
                // centre of the image.
                const Vec2 first = t[1] - Vec2(0.5f), last = t.back() - Vec2(0.5f);
                // The cross and dot products give the signed angle between the two edges, positive
                // when counter-clockwise and at most half a turn either way.
                float swept = std::atan2(first.x * last.y - first.y * last.x, glm::dot(first, last));
                if (cw) swept = -swept;
                // Beyond half a turn the angle comes out negative. An amount of 0.6 is 216
                // degrees, which reads as -144 and becomes 216 again once a full turn is added.
                if (swept < 0) swept += 2 * kPi;
                EXPECT_NEAR(swept, amount * 2 * kPi, 1e-4f) << origin << "/" << cw << "/" << amount;
            }
}

TEST(FillShape, TheFilledPartStartsAtItsOrigin) {
    // The expected centroid tells which part is filled: a half fill from the left spans x from 0
    // to 0.5, so its middle is at 0.25. With y pointing up, the radial origins 0 to 3 are bottom,
    // right, top and left.
    const struct { FillMethod m; int origin; bool cw; float amount; Vec2 centroid; } cases[] = {
        {FillMethod::Horizontal, 0, true, 0.5f, {0.25f, 0.5f}},
        {FillMethod::Horizontal, 1, true, 0.5f, {0.75f, 0.5f}},
        {FillMethod::Vertical, 0, true, 0.5f, {0.5f, 0.25f}},
        {FillMethod::Vertical, 1, true, 0.5f, {0.5f, 0.75f}},
        // A quarter sweep from the top clockwise is the upper right quadrant, and so on.
        {FillMethod::Radial360, 2, true, 0.25f, {0.75f, 0.75f}},
        {FillMethod::Radial360, 2, false, 0.25f, {0.25f, 0.75f}},
        {FillMethod::Radial360, 0, true, 0.25f, {0.25f, 0.25f}},
        {FillMethod::Radial360, 1, true, 0.5f, {0.5f, 0.25f}},
        {FillMethod::Radial360, 3, false, 0.5f, {0.5f, 0.25f}},
    };
    for (const auto& c : cases) {
        std::vector<Vec2> t;
        FillTriangles(c.m, c.amount, c.origin, c.cw, t);
        const Vec2 got = Centroid(t);
        EXPECT_NEAR(got.x, c.centroid.x, 1e-3f) << static_cast<int>(c.m) << "/" << c.origin << "/" << c.cw;
        EXPECT_NEAR(got.y, c.centroid.y, 1e-3f) << static_cast<int>(c.m) << "/" << c.origin << "/" << c.cw;
    }
}

TEST(UiPlacement, ARotatedParentTurnsItsChildAboutItsPivot) {
    World world;
    Object& canvas = world.Create("canvas");
    canvas.Add<Canvas>();
    Object& parent = world.Create("parent", &canvas);
    auto& pr = parent.Add<RectTransform>();
    pr.sizeDelta = {200, 200};
    Object& child = world.Create("child", &parent);
    auto& cr = child.Add<RectTransform>();
    cr.sizeDelta = {20, 20};
    cr.anchoredPosition = {50, 0};   // right of the parent's centre
    // The placement maps the unit square of a rectangle onto the canvas, so 0.5 in both directions
    // is its middle. It is worked out again after the turn, since the earlier result is only a
    // point.
    const Vec2 before = CanvasPlacement(cr, false)(Vec2(0.5f));
    parent.transform.SetLocalEulerAngles({0, 0, 90});   // a quarter turn counter-clockwise
    const Vec2 after = CanvasPlacement(cr, false)(Vec2(0.5f));
    // Measuring from the parent's middle takes the canvas position out of the comparison. The
    // offset (50, 0) must turn into (0, 50).
    const Vec2 pivot = CanvasPlacement(pr, false)(Vec2(0.5f));
    EXPECT_NEAR(before.x - pivot.x, 50, 1e-3f);
    EXPECT_NEAR(after.x - pivot.x, 0, 1e-3f);
    EXPECT_NEAR(after.y - pivot.y, 50, 1e-3f);
}

}  // namespace
}  // namespace ts::test
