// The procedural meshes: closed, facing outward the way the renderer culls, with unit normals,
// texture coordinates and the bounds of their size.
#include "platform/engine/render.h"

#include <gtest/gtest.h>

#include <functional>

namespace ts::test {
namespace {

// A table of recipes drives the general checks: each entry builds a fresh mesh, whose triangles,
// normals, texture coordinates and bounds are then compared with what the entry promises. Closed
// shapes must also face away from the origin, a check the flat quad has to skip. Two further tests
// build a sphere and a quad directly, for recalculated normals and for the quad's facing.
struct Shape { const char* name; std::function<std::shared_ptr<Mesh>()> make; Vec3 extents; bool closed; };

// Extents are half sizes, so a box of {1, 2, 3} expects {0.5, 1, 1.5}. The capsule's height of 2
// includes its round ends, hence 1 and not 1.5.
const Shape kShapes[] = {
    {"sphere", [] { return meshes::Sphere(24, 16, 0.5f); }, {0.5f, 0.5f, 0.5f}, true},
    {"box", [] { return meshes::Box({1, 2, 3}); }, {0.5f, 1, 1.5f}, true},
    {"capsule", [] { return meshes::Capsule(0.5f, 2, 16); }, {0.5f, 1, 0.5f}, true},
    {"cylinder", [] { return meshes::Cylinder(0.5f, 2, 20); }, {0.5f, 1, 0.5f}, true},
    {"cone", [] { return meshes::Cone(0.5f, 1, 16); }, {0.5f, 0.5f, 0.5f}, true},
    {"quad", [] { return meshes::Quad({2, 1}); }, {1, 0.5f, 0}, false},
};

TEST(ProceduralMeshes, TrianglesFaceTheirNormalsAndNormalsPointOutward) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        const auto m = s.make();
        ASSERT_FALSE(m->indices.empty());
        ASSERT_EQ(m->indices.size() % 3, 0u);
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        ASSERT_EQ(m->uvs.size(), m->vertices.size());
        // This has to come before the triangle loop, which uses the indices to read the vertices
        // unchecked.
        for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size());
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            const Vec3 a = m->vertices[m->indices[t]], b = m->vertices[m->indices[t + 1]], c = m->vertices[m->indices[t + 2]];
            // The cross product follows the index order, so swapping two indices of a triangle
            // flips its sign and fails the next assertion.
            const Vec3 face = glm::cross(b - a, c - a);
            const Vec3 n = m->normals[m->indices[t]] + m->normals[m->indices[t + 1]] + m->normals[m->indices[t + 2]];
            ASSERT_GT(glm::dot(face, n), 0) << "triangle " << t / 3 << " winds against its normals";
            if (s.closed) {
                // The triangle's centre serves as the outward direction, which works only for
                // convex shapes around the origin. The quad's plane passes through the origin, so
                // its product would be 0.
                ASSERT_GT(glm::dot(face, (a + b + c) / 3.f), 0) << "triangle " << t / 3 << " faces inward";
            }
        }
        for (const Vec3& n : m->normals) ASSERT_NEAR(glm::length(n), 1, 1e-4f);
        for (const Vec2& uv : m->uvs) {
            ASSERT_GE(uv.x, -1e-5f);
            ASSERT_LE(uv.x, 1 + 1e-5f);
            ASSERT_GE(uv.y, -1e-5f);
            ASSERT_LE(uv.y, 1 + 1e-5f);
        }
    }
}

TEST(ProceduralMeshes, BoundsAreCentredAndAsLargeAsAsked) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        const auto m = s.make();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m->boundsCenter[k], 0, 1e-4f);
            EXPECT_NEAR(m->boundsExtents[k], s.extents[k], 1e-4f);
        }
    }
}

TEST(ProceduralMeshes, SmoothShapesMatchRecalculatedNormals) {
    // Shared vertices of a sphere: what the engine would compute agrees with the given normals.
    auto m = meshes::Sphere(32, 24, 1);
    const auto given = m->normals;
    m->RecalculateNormals();
    int far = 0;
    for (size_t i = 0; i < given.size(); ++i)
        if (glm::dot(given[i], m->normals[i]) < 0.95f) ++far;
    // A dot product under 0.95 means the two normals are more than about 18 degrees apart; fewer
    // than one vertex in twenty may be.
    EXPECT_LT(far, static_cast<int>(given.size() / 20)) << "only the seam and poles may differ";
}

TEST(ProceduralMeshes, QuadFacesMinusZ) {
    const auto q = meshes::Quad();
    for (const Vec3& n : q->normals) EXPECT_EQ(n, Vec3(0, 0, -1));
    EXPECT_EQ(q->indices.size(), 6u);
}

}  // namespace
}  // namespace ts::test
