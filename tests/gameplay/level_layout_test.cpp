// Level layouts: the numbers of a level, the points on the ball and the walls of a description.
#include "gameplay/level_layout.h"
#include "checksums/hashing.h"
#include "support/xxhash_reference.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#ifdef TS_HAVE_LIBXXHASH
#include <xxhash.h>

#include "build_settings/build_settings.h"
#endif

namespace ts {
namespace {

// The wall draw hashes this text, so a single changed blank would move the walls of a level. An
// empty pack id leaves its own blank and the closing one side by side.
TEST(LevelLayout, DescriptionEndsWithABlank) {
    EXPECT_EQ(LevelDescription(1, 3, "tapsphere-pack-1"), "world: 1, level 3, packId tapsphere-pack-1 ");
    EXPECT_EQ(LevelDescription(2, 100, ""), "world: 2, level 100, packId  ");
}

// In worlds 1 to 3 a level has 128 + level cells, a scale of 1 - level / 200 and half as many
// walls as cells, rounded down: level 1 gives 129, 0.995 and 64. World 0 has the same numbers at
// levels 1 and 57.
TEST(LevelLayout, NumbersOfALevel) {
    const struct {
        int world, level, cells;
        float scale;
        int walls;
    } cases[] = {
        {1, 1, 129, 0.995f, 64}, {1, 100, 228, 0.5f, 114}, {3, 2, 130, 0.99f, 65},
        {0, 1, 256, 0.5f, 128},  {0, 57, 256, 0.5f, 128},
    };
    for (const auto& c : cases) {
        const Layout layout = LayoutFor(c.world, c.level);
        EXPECT_EQ(layout.cellCount, c.cells) << c.world << "-" << c.level;
        EXPECT_FLOAT_EQ(layout.cellScale, c.scale) << c.world << "-" << c.level;
        EXPECT_EQ(layout.wallCount, c.walls) << c.world << "-" << c.level;
    }
}

TEST(LevelLayout, SpherePointsRunFromPoleToPoleOnTheUnitSphere) {
    std::vector<glm::vec3> points;
    SpherePoints(129, points);
    ASSERT_EQ(points.size(), 129u);
    EXPECT_NEAR(points[0].y, 1.0 / 129 - 1, 1e-6);
    EXPECT_NEAR(points[128].y, 1 - 1.0 / 129, 1e-6);
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0, 1e-5);
        EXPECT_NEAR(p.y, (2.0 * i + 1) / 129 - 1, 1e-6);
        // r is the radius of the circle at height y, and each index turns theta one step further.
        // At i = 128 theta is about 307 radians, so a tiny error in the step adds up; hence the
        // wider tolerance for x and z.
        const double r = std::sqrt(1 - double(p.y) * p.y), theta = i * 2.3999631;
        EXPECT_NEAR(p.x, r * std::cos(theta), 1e-4);
        EXPECT_NEAR(p.z, r * std::sin(theta), 1e-4);
    }
}

TEST(LevelLayout, SpherePointsAreKeptWhileTheCountStays) {
    std::vector<glm::vec3> points;
    SpherePoints(130, points);
    points[5] = glm::vec3(9.f);   // marks the list: a rebuild would overwrite it
    SpherePoints(130, points);
    EXPECT_EQ(points[5], glm::vec3(9.f));
    SpherePoints(131, points);
    EXPECT_EQ(points.size(), 131u);
    // Index 5 gives (2 * 5 + 1) / 131 - 1, about -0.916. The marker is gone, so a new count
    // refills the whole list instead of appending one point.
    EXPECT_NEAR(points[5].y, 11.0 / 131 - 1, 1e-6);
    SpherePoints(0, points);
    EXPECT_TRUE(points.empty());
}

// The description brings one of the two blanks and the draw's suffix the other.
TEST(LevelLayout, WallsComeFromTheDescriptionWithTwoBlanksBeforeBoxPosIds) {
    const std::string description = LevelDescription(1, 3, "tapsphere-pack-1");
    const Layout layout = LayoutFor(1, 3);
    const auto walls = WallIndices(description, layout);
    EXPECT_EQ(walls.size(), 65u);
    EXPECT_EQ(walls, WallIndices(LevelDescription(1, 3, "tapsphere-pack-1"), layout));   // every phone alike
    // Level 3 has 131 cells, so the draw runs over 0 to 130 inclusive and takes 131 / 2 = 65 of
    // them.
    EXPECT_EQ(walls, PickDistinctHashed(0, 130, 65, "world: 1, level 3, packId tapsphere-pack-1  BoxPosIds "));
    EXPECT_NE(walls, WallIndices(LevelDescription(1, 3, "tapsphere-pack-2"), layout));
#ifdef TS_HAVE_LIBXXHASH
    const std::string first = "world: 1, level 3, packId tapsphere-pack-1  BoxPosIds  mId 0";
    // Only the first pick is a plain hash modulo the cell count; a later one could repeat an
    // earlier cell, and the picks must be distinct.
    EXPECT_EQ(walls[0], static_cast<int>(XXH32(first.data(), first.size(), DefaultBuildSettings().hashSeed) % 131));
#else
    GTEST_SKIP() << test::kNoLibxxhash;   // the checks above ran
#endif
}

// The fair start, checked by distance on the ball rather than by the rule's own index steps: over
// the first 100 levels of every world (and as many arcade layouts) the start cell and the eight
// cells nearest to it stand no wall, and only those lose a wall of the draw, keeping its order.
TEST(LevelLayout, TheStartCellAndItsNearestCellsStartWithoutAWall) {
    std::vector<glm::vec3> points;
    for (int world = 0; world <= 3; ++world) {
        for (int level = 1; level <= 100; ++level) {
            const Layout layout = LayoutFor(world, level);
            // World 0 draws from a decimal text, "0.0897000000" for level 1, so the loop varies
            // its walls although the layout stays the same.
            const std::string description =
                world == 0 ? fmt::format("{:.10f}", level * 0.0897) : LevelDescription(world, level, "tapsphere-pack-1");
            SpherePoints(layout.cellCount, points);
            const int start = StartCell(layout.cellCount);
            // A negative index would turn into a huge one in the size_t cast below.
            ASSERT_GE(start, 0);
            std::vector<std::pair<float, int>> byDistance;
            for (int i = 0; i < layout.cellCount; ++i)
                byDistance.emplace_back(glm::distance(points[static_cast<size_t>(i)], points[static_cast<size_t>(start)]), i);
            // Pairs sort by distance, then by index, so the start cell comes first at distance 0.
            std::sort(byDistance.begin(), byDistance.end());
            std::vector<int> nearest;
            for (size_t k = 0; k < 9; ++k) nearest.push_back(byDistance[k].second);   // the start cell first

            const std::vector<int> drawn = WallIndices(description, layout), walls = StartingWalls(description, layout);
            for (int cell : nearest)
                EXPECT_EQ(std::count(walls.begin(), walls.end(), cell), 0) << world << "-" << level << " cell " << cell;
            std::vector<int> kept;
            for (int w : drawn)
                if (std::find(nearest.begin(), nearest.end(), w) == nearest.end()) kept.push_back(w);
            // Vectors compare in order, so StartingWalls may neither reorder the draw nor replace
            // the walls it drops.
            EXPECT_EQ(walls, kept) << world << "-" << level;
        }
    }
}

TEST(LevelLayout, TheStartTurnPutsTheStartCellUnderTheStick) {
    std::vector<glm::vec3> points;
    SpherePoints(151, points);
    const glm::vec3 start = points[static_cast<size_t>(StartCell(151))];
    for (const glm::vec3 ground : {glm::vec3(0, 0, -1), glm::vec3(0, -0.05f, -1), glm::vec3(0.3f, 0.8f, 0.1f)}) {
        // A cell lies at its unit point times -kSphereRadius, on the far side of the ball. The
        // ground direction need not have unit length, as the third one shows.
        const glm::vec3 cell = StartTurn(start, ground) * (start * -kSphereRadius);
        EXPECT_NEAR(glm::distance(cell, glm::normalize(ground) * kSphereRadius), 0, 1e-4f);
    }
    // Here the cell starts exactly opposite its target, where a cross product of the two
    // directions is zero and yields no axis to turn about.
    const glm::vec3 opposite = StartTurn(start, start) * (start * -kSphereRadius);   // half a turn
    EXPECT_NEAR(glm::distance(opposite, start * kSphereRadius), 0, 1e-4f);
    EXPECT_EQ(StartArea(0), std::vector<int>{});
    EXPECT_EQ(StartArea(3), std::vector<int>{1});   // no neighbour steps fit: only the start cell
}

}  // namespace
}  // namespace ts
