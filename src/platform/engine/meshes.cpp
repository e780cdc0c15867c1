// Procedural meshes. Round shapes are surfaces of revolution about the y axis, built from a
// profile; flat parts (box faces, caps, the quad) from corner lists. Every triangle is wound so
// that cross(b - a, c - a) points out of its front, the side its vertex normals face.
#include "platform/engine/render.h"

#include <algorithm>
#include <cmath>

namespace ts::meshes {
namespace {

constexpr float kPi = 3.14159265358979f;

class Builder {
public:
    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        mesh_->vertices.push_back(p);
        mesh_->normals.push_back(n);
        mesh_->uvs.push_back(uv);
        return static_cast<uint32_t>(mesh_->vertices.size() - 1);
    }

    // Winds the triangle toward its vertices' normals; a degenerate one (at a pole) is dropped.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& v = mesh_->vertices;
        const auto& n = mesh_->normals;
        const Vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        if (glm::dot(face, face) < 1e-14f) return;
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
    }

    void QuadFace(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {   // corners in order around the face
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    std::shared_ptr<Mesh> Finish() {
        mesh_->RecalculateBounds();
        return std::move(mesh_);
    }

private:
    std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
};

// One row of a revolved profile: the distance from the axis, the height, the outward normal in
// (radial, y), and the texture's v.
struct ProfilePoint { float radius, y, normalRadial, normalY, v; };

void Revolve(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
    const int columns = segments + 1;   // the seam column is doubled so u runs 0..1
    std::vector<uint32_t> first(profile.size());
    for (size_t row = 0; row < profile.size(); ++row) {
        const ProfilePoint& p = profile[row];
        for (int j = 0; j < columns; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            const float phi = u * 2 * kPi;
            const float c = std::cos(phi), s = std::sin(phi);
            const uint32_t i = b.Vertex({p.radius * c, p.y, p.radius * s},
                                        glm::normalize(Vec3(p.normalRadial * c, p.normalY, p.normalRadial * s)), {u, p.v});
            if (j == 0) first[row] = i;
        }
    }
    for (size_t row = 0; row + 1 < profile.size(); ++row)
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = first[row] + static_cast<uint32_t>(j), c = first[row + 1] + static_cast<uint32_t>(j);
            b.QuadFace(a, a + 1, c + 1, c);
        }
}

// A flat disc at height y facing up (+1) or down (-1).
void Cap(Builder& b, float radius, float y, float facing, int segments) {
    const Vec3 n{0, facing, 0};
    const uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    std::vector<uint32_t> ring;
    for (int j = 0; j <= segments; ++j) {
        const float phi = static_cast<float>(j) / static_cast<float>(segments) * 2 * kPi;
        const float c = std::cos(phi), s = std::sin(phi);
        ring.push_back(b.Vertex({radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s}));
    }
    for (int j = 0; j < segments; ++j) b.Triangle(centre, ring[static_cast<size_t>(j)], ring[static_cast<size_t>(j) + 1]);
}

// Quarter circle of a hemisphere from its pole to its equator; `up` picks the upper one.
void AddHemisphere(std::vector<ProfilePoint>& out, float radius, float centreY, int rings, bool up,
                   float vPole, float vEquator) {
    for (int i = 0; i <= rings; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rings);
        const float theta = (up ? t : 1 - t) * kPi * 0.5f;   // from the pole
        const float r = std::sin(theta), h = std::cos(theta) * (up ? 1.f : -1.f);
        const float v = up ? Lerp(vPole, vEquator, t) : Lerp(vEquator, vPole, t);
        out.push_back({radius * r, centreY + radius * h, r, h, v});
    }
}

}  // namespace

std::shared_ptr<Mesh> Sphere(int segments, int rings, float radius) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        const float theta = static_cast<float>(i) / static_cast<float>(rings) * kPi;
        const float r = std::sin(theta), h = std::cos(theta);
        profile.push_back({radius * r, radius * h, r, h, 1 - static_cast<float>(i) / static_cast<float>(rings)});
    }
    Builder b;
    Revolve(b, profile, segments);
    return b.Finish();
}

std::shared_ptr<Mesh> Box(Vec3 size) {
    const Vec3 h = size * 0.5f;
    Builder b;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.f, -1.f}) {
            Vec3 n(0);
            n[axis] = sign;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            uint32_t corner[4];
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                Vec3 p(0);
                p[axis] = sign * h[axis];
                p[u] = su[k] * h[u];
                p[v] = sv[k] * h[v];
                corner[k] = b.Vertex(p, n, {su[k] * 0.5f + 0.5f, sv[k] * 0.5f + 0.5f});
            }
            b.QuadFace(corner[0], corner[1], corner[2], corner[3]);
        }
    return b.Finish();
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int segments) {
    segments = std::max(3, segments);
    height = std::max(height, 2 * radius);
    const float half = height * 0.5f - radius;   // centre of each hemisphere
    const int rings = std::max(2, segments / 4);
    const float vTop = (half + radius) / height + 0.5f, vBottom = 0.5f - (half + radius) / height;
    std::vector<ProfilePoint> profile;
    AddHemisphere(profile, radius, half, rings, true, vTop, 0.5f + half / height);
    AddHemisphere(profile, radius, -half, rings, false, vBottom, 0.5f - half / height);
    Builder b;
    Revolve(b, profile, segments);
    return b.Finish();
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    Builder b;
    Revolve(b, {{radius, h, 1, 0, 1}, {radius, -h, 1, 0, 0}}, segments);
    Cap(b, radius, h, 1, segments);
    Cap(b, radius, -h, -1, segments);
    return b.Finish();
}

std::shared_ptr<Mesh> Quad(Vec2 size) {
    const Vec2 h = size * 0.5f;
    const Vec3 n{0, 0, -1};
    Builder b;
    const uint32_t a = b.Vertex({-h.x, -h.y, 0}, n, {0, 0});
    const uint32_t c = b.Vertex({h.x, -h.y, 0}, n, {1, 0});
    const uint32_t d = b.Vertex({h.x, h.y, 0}, n, {1, 1});
    const uint32_t e = b.Vertex({-h.x, h.y, 0}, n, {0, 1});
    b.QuadFace(a, c, d, e);
    return b.Finish();
}

std::shared_ptr<Mesh> Cone(float radius, float height, int segments) {
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    const float slope = std::hypot(height, radius);
    const float nr = slope > 0 ? height / slope : 1, ny = slope > 0 ? radius / slope : 0;
    Builder b;
    // The apex row keeps the side's normal so the shading stays smooth up to the tip.
    Revolve(b, {{0, h, nr, ny, 1}, {radius, -h, nr, ny, 0}}, segments);
    Cap(b, radius, -h, -1, segments);
    return b.Finish();
}

}  // namespace ts::meshes
