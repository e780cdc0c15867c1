// Where a level's cells sit on the ball and which start as walls, as pure functions.
#include "gameplay/level_layout.h"

#include "checksums/hashing.h"
#include "services/saturating.h"

#include <fmt/format.h>

#include <cmath>

namespace ts {

std::string LevelDescription(int world, int level, std::string_view packId) {
    return fmt::format("world: {}, level {}, packId {} ", world, level, packId);
}

Layout LayoutFor(int world, int level) {
    if (world <= 0) return {256, 0.5f, 128};
    const int cells = SaturatingAdd(level, 128);   // play reads levels within the world's; the tool bounds its own
    return {cells, 1.f - static_cast<float>(level) / 200.f, cells / 2};
}

void SpherePoints(int count, std::vector<glm::vec3>& out) {
    if (count < 0) count = 0;
    if (out.size() == static_cast<size_t>(count)) return;   // a restart of the same level keeps them
    out.resize(static_cast<size_t>(count));
    const float step = 2.f / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const float y = step * 0.5f + (step * static_cast<float>(i) - 1.f);
        const float r = std::sqrt(1.f - y * y);
        const float theta = static_cast<float>(i) * kGoldenAngle;
        out[static_cast<size_t>(i)] = glm::vec3(r * std::cos(theta), y, r * std::sin(theta));
    }
}

std::vector<int> WallIndices(std::string_view description, int cellCount, int wallCount) {
    std::string key(description);
    key += " BoxPosIds ";
    return PickDistinctHashed(0, cellCount - 1, wallCount, key);
}

std::vector<int> WallIndices(std::string_view description, const Layout& layout) {
    return WallIndices(description, layout.cellCount, layout.wallCount);
}

}  // namespace ts
