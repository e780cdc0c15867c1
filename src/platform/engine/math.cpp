// Vectors, quaternions, colours and rectangles.
#include "platform/engine/math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace ts {
namespace {
// Converts Euler degrees to quaternions and back, and builds look rotations. QuatToEuler takes
// apart the very y * x * z product that EulerToQuat forms, so the order must change in both or
// neither.
constexpr float kDeg = 3.14159265358979f / 180.f;

float Wrap360(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0) a += 360.f;
    // A tiny negative such as -1e-9 plus 360 rounds to exactly 360, which must become 0.
    if (a >= 360.f) a -= 360.f;
    return a;
}
}  // namespace

Quat EulerToQuat(Vec3 d) {
    const Quat qx = glm::angleAxis(d.x * kDeg, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(d.y * kDeg, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(d.z * kDeg, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 QuatToEuler(const Quat& q) {
    // Decompose R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; element (row 1, col 2) is -sin(x).
    const float sx = -m[2][1];
    float x, y, z;
    if (std::fabs(sx) < 0.9999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: fold z into y
        x = sx > 0 ? 1.5707963f : -1.5707963f;
        // With z taken as 0, column 0 is (cos y, 0, -sin y), which gives y back.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x / kDeg), Wrap360(y / kDeg), Wrap360(z / kDeg)};
}

Quat LookRotation(Vec3 dir, Vec3 up) {
    if (glm::dot(dir, dir) < 1e-12f) return Quat(1, 0, 0, 0);
    const Vec3 f = glm::normalize(dir);
    Vec3 r = glm::cross(up, f);
    // Along `up` the cross product vanishes, so x stands in, then z if dir lies along x too.
    if (glm::dot(r, r) < 1e-10f) r = glm::cross(Vec3(1, 0, 0), f);
    if (glm::dot(r, r) < 1e-10f) r = glm::cross(Vec3(0, 0, 1), f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::quat_cast(m);
}

}  // namespace ts
