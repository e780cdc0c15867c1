// Where a level's cells sit on the ball and which start as walls, as pure functions.
#include "gameplay/level_layout.h"

#include "checksums/hashing.h"
#include "services/saturating.h"

#include <glm/geometric.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ts {

// Turns a world and level into cell counts, sphere points and wall indices. LayoutFor sizes the
// level, SpherePoints spreads the cells, and the description text seeds the wall draw, from which
// StartingWalls removes the start area. StartTurn then gives the rotation that brings the start
// cell under the stick.
std::string LevelDescription(int world, int level, std::string_view packId) {
    return fmt::format("world: {}, level {}, packId {} ", world, level, packId);
}

Layout LayoutFor(int world, int level) {
    if (world <= 0) return {256, 0.5f, 128};
    const int cells = SaturatingAdd(level, 128);   // play reads levels within the world's; the tool bounds its own
    // Level 100 gives 228 cells, scale 0.5 and 114 walls.
    return {cells, 1.f - static_cast<float>(level) / 200.f, cells / 2};
}

float ClosestCellSpacing(int cellCount) {
    std::vector<glm::vec3> points;
    SpherePoints(cellCount, points);
    // No two points of a unit sphere are farther apart than 2, so this is a true upper bound; with
    // fewer than two cells it stays and the result is 20.
    float closest = 2;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j) closest = std::min(closest, glm::length(points[i] - points[j]));
    return closest * kSphereRadius;
}

void SpherePoints(int count, std::vector<glm::vec3>& out) {
    if (count < 0) count = 0;
    // The points depend on the count alone, so an equal size means equal content, provided out was
    // last filled here.
    if (out.size() == static_cast<size_t>(count)) return;   // a restart of the same level keeps them
    out.resize(static_cast<size_t>(count));
    const float step = 2.f / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        // Heights are the middles of equal slices: for 4 points, -0.75, -0.25, 0.25 and 0.75. No
        // point lands on a pole, and the root below stays real.
        const float y = step * 0.5f + (step * static_cast<float>(i) - 1.f);
        const float r = std::sqrt(1.f - y * y);
        const float theta = static_cast<float>(i) * kGoldenAngle;
        out[static_cast<size_t>(i)] = glm::vec3(r * std::cos(theta), y, r * std::sin(theta));
    }
}

std::vector<int> WallIndices(std::string_view description, int cellCount, int wallCount) {
    std::string key(description);
    // The suffix is part of the hashed key, so changing one character of it redraws the walls of
    // every level.
    key += " BoxPosIds ";
    return PickDistinctHashed(0, cellCount - 1, wallCount, key);
}

std::vector<int> WallIndices(std::string_view description, const Layout& layout) {
    return WallIndices(description, layout.cellCount, layout.wallCount);
}

int StartCell(int cellCount) { return cellCount > 0 ? cellCount / 2 : -1; }

std::vector<int> StartArea(int cellCount) {
    std::vector<int> area;
    const int start = StartCell(cellCount);
    if (start < 0) return area;
    area.push_back(start);
    for (int step : kStartNeighbourSteps)
        for (int at : {start - step, start + step})
            if (at >= 0 && at < cellCount) area.push_back(at);
    return area;
}

std::vector<int> StartingWalls(std::string_view description, const Layout& layout) {
    std::vector<int> walls = WallIndices(description, layout);
    const std::vector<int> area = StartArea(layout.cellCount);
    // Removed walls are not replaced, so a level can start with fewer than wallCount; the rest
    // keep their draw order.
    std::erase_if(walls, [&area](int i) { return std::find(area.begin(), area.end(), i) != area.end(); });
    return walls;
}

glm::quat StartTurn(glm::vec3 startPoint, glm::vec3 groundUnderStick) {
    const float a = glm::length(startPoint), b = glm::length(groundUnderStick);
    if (a < 1e-6f || b < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 from = -startPoint / a, to = groundUnderStick / b;   // the cell sits at -point
    const float c = glm::dot(from, to);
    if (c < -0.9999f) {   // opposite: half a turn about any axis across them
        // The helper axis must not be nearly parallel to from, or the cross product would shrink
        // towards zero and could not be normalized.
        const glm::vec3 across = std::abs(from.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        return glm::angleAxis(3.14159265f, glm::normalize(glm::cross(from, across)));
    }
    const glm::vec3 axis = glm::cross(from, to);
    // Normalizing (1 + cos, cross) halves the angle without trigonometry. It would be a zero
    // quaternion for opposite directions, which is why they are handled above.
    return glm::normalize(glm::quat(1 + c, axis.x, axis.y, axis.z));   // the shortest arc
}

}  // namespace ts
