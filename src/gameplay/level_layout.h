#pragma once
// Where a level's cells sit on the ball and which of them start as walls. Everything here is a
// pure function of the world, the level and the description text, so every phone builds the
// same level from the same description.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>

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
inline constexpr int kDensestCellCount = 256;   // the arcade world's; a level has at most 228
float ClosestCellSpacing(int cellCount);         // the shortest distance between two cells' centres on the ball
std::vector<int> WallIndices(std::string_view description, int cellCount, int wallCount);   // draw order
std::vector<int> WallIndices(std::string_view description, const Layout& layout);

// The fair start. The stick starts over the cell half-way along the spiral (on the equator), and
// that cell and its eight nearest neighbours start as dots whatever the draw says, so the first
// steps in either spin direction never meet a wall. The neighbours are 8, 13, 21 and 34 places
// away along the golden-angle spiral: near the equator those are the eight nearest cells for
// every cell count a level has (129 to 228, and 256), so the rule needs indices only and every
// phone keeps the same cells free.
inline constexpr std::array<int, 4> kStartNeighbourSteps{8, 13, 21, 34};
int StartCell(int cellCount);
std::vector<int> StartArea(int cellCount);                         // the start cell, then its neighbours
std::vector<int> StartingWalls(std::string_view description, const Layout& layout);   // the draw without the start area
// The turn of the ball that puts the start point (a unit sphere point; its cell sits at
// point * -radius) under the stick, whose ground lies in direction `groundUnderStick` from the centre.
glm::quat StartTurn(glm::vec3 startPoint, glm::vec3 groundUnderStick);

}  // namespace ts
