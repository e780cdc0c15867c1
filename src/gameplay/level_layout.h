#pragma once
// Where a level's cells sit on the ball and which of them start as walls. Everything here is a
// pure function of the world, the level and the description text, so every phone builds the
// same level from the same description.
#include <glm/vec3.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct Layout {
    int cellCount;     // N: 256 in the arcade world, level + 128 otherwise
    float cellScale;   // 0.5 in the arcade world, 1 - level / 200 otherwise
    int wallCount;     // 128 in the arcade world, N / 2 otherwise
};

inline constexpr float kSphereRadius = 10.f;       // cells sit at point * -radius
inline constexpr float kGoldenAngle = 2.3999631f;  // radians between successive points

std::string LevelDescription(int world, int level, std::string_view packId);   // "world: w, level l, packId p "
Layout LayoutFor(int world, int level);
void SpherePoints(int count, std::vector<glm::vec3>& out);        // evenly spread unit vectors; kept when out already holds count
std::vector<int> WallIndices(std::string_view description, int cellCount, int wallCount);   // draw order
std::vector<int> WallIndices(std::string_view description, const Layout& layout);

}  // namespace ts
