// Laying levels out on the ball: the same description gives the same walls, the cells sit on
// the sphere points, cells are reused between levels, and a restart sinks walls still rising.
#include "play_fixture.h"

#include "gameplay/level_layout.h"

#include <cmath>

namespace ts::test {
namespace {

class LevelBuildTest : public PlayTest {
protected:
    int StandingWalls(int world, int level) {   // of the level just built
        return static_cast<int>(StartingWalls(play().levelDescription, LayoutFor(world, level)).size());
    }
    std::vector<int> WallCells() {
        std::vector<int> out;
        for (size_t i = 0; i < play().cells.size(); ++i)
            if (play().cells[i]->cellState == BlockManager::kWall) out.push_back(static_cast<int>(i));
        return out;
    }
};

TEST_F(LevelBuildTest, TheSameLevelBuildsTheSameWallsOnTheSpherePoints) {
    LoadPlay(1, 3);
    StartAttempt();
    WaitUntilBuilt();
    const std::vector<int> first = WallCells();
    std::vector<int> expected = StartingWalls(play().levelDescription, LayoutFor(1, 3));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(first, expected);
    StartAttempt();
    WaitUntilBuilt();
    EXPECT_EQ(WallCells(), first);

    ASSERT_EQ(play().cells.size(), 131u);
    const Transform& c0 = play().cells[0]->object().transform;
    const Transform& cLast = play().cells[130]->object().transform;
    EXPECT_NEAR(c0.LocalPosition().y, (1.f / 131 - 1) * -10, 1e-4f);
    EXPECT_NEAR(cLast.LocalPosition().y, (1 - 1.f / 131) * -10, 1e-4f);
    EXPECT_NEAR(glm::length(c0.LocalPosition()), 10, 1e-4f);
    EXPECT_NEAR(c0.LocalScale().x, 1 - 3.f / 200, 1e-6f);
    // Each cell faces the centre of the ball.
    const Vec3 forward = c0.LocalRotation() * Vec3(0, 0, 1);
    EXPECT_NEAR(glm::dot(forward, -glm::normalize(c0.LocalPosition())), 1, 1e-4f);
}

TEST_F(LevelBuildTest, CellsAreReusedFromLevelOneHundredBackToOne) {
    LoadPlay(1, 100);
    StartAttempt();
    WaitUntilBuilt();
    ASSERT_EQ(play().cells.size(), 228u);
    std::vector<Ref<BlockManager>> before = play().cells;
    EXPECT_NEAR(before[0]->object().transform.LocalScale().x, 0.5f, 1e-6f);
    EXPECT_EQ(CountState(BlockManager::kWall), StandingWalls(1, 100));

    ChooseWorldAndLevel(1, 1);
    StartAttempt();
    WaitUntilBuilt();
    ASSERT_EQ(play().cells.size(), 129u);
    for (size_t i = 0; i < 129; ++i) EXPECT_TRUE(play().cells[i] == before[i]) << i;
    for (size_t i = 129; i < 228; ++i) EXPECT_FALSE(before[i]) << i;   // 99 removed from the end
    EXPECT_EQ(CountState(BlockManager::kWall), StandingWalls(1, 1));
    EXPECT_NEAR(play().cells[0]->object().transform.LocalScale().x, 0.995f, 1e-6f);
}

TEST_F(LevelBuildTest, ARestartSinksWallsThatAreStillRising) {
    LoadPlay(1, 1);
    StartAttempt();
    WaitUntilBuilt();
    Tap();
    stick().cellState = CellState::NoContacts;
    game().Seconds(6.3f);   // the dots are rising walls now
    std::vector<BlockManager*> rising;
    for (BlockManager* c : Cells())
        if (c->cellState == BlockManager::kRaising) rising.push_back(c);
    ASSERT_FALSE(rising.empty());
    const float partway = rising[0]->wallPart->transform.LocalScale().z;
    ASSERT_LT(partway, 0.5f);
    StartAttempt();
    EXPECT_EQ(play().playPhase, -1);
    for (BlockManager* c : Cells()) EXPECT_EQ(c->cellState, BlockManager::kCleared);
    game().Seconds(0.3f);
    EXPECT_LT(rising[0]->wallPart->transform.LocalScale().z, partway);   // sinking, not growing on
    WaitUntilBuilt();
    EXPECT_EQ(CountState(BlockManager::kWall), StandingWalls(1, 1));
    EXPECT_EQ(CountState(BlockManager::kRaising), 0);
}

TEST_F(LevelBuildTest, AnUnknownWorldUsesTheFirstWorldsMaterials) {
    LoadPlay(7, 1);
    StartAttempt();
    WaitUntilBuilt();
    const auto* renderer = play().cells[0]->wallPart->GetInChildren<MeshRenderer>(true);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->material, play().wallMaterials[0]);
    EXPECT_EQ(play().worldBall->Get<MeshRenderer>()->material, play().ballMaterials[0]);
}

// The stick stands over the start cell from the build to the first tap, and half a second of
// unshielded running in either spin direction meets no wall, at the first, a middle and the last
// level of each world and in the arcade world.
TEST_F(LevelBuildTest, TheStickStartsClearOfWallsInBothSpinDirections) {
    const struct { int world, level; } cases[] = {{1, 1}, {1, 100}, {2, 50}, {3, 77}, {0, 1}};
    LoadPlay(1, 1);
    for (const auto& c : cases) {
        for (int extraTaps : {0, 1}) {   // the first tap reverses once; a second tap turns back
            ChooseWorldAndLevel(c.world, c.level);
            StartAttempt();
            WaitUntilBuilt();
            game().Seconds(2);   // the level waits for the first tap while the ball idles
            const Vec3 foot = play().stick->transform.Position();
            BlockManager* nearest = nullptr;
            for (BlockManager* cell : Cells())
                if (!nearest || glm::distance(cell->object().transform.Position(), foot) <
                                    glm::distance(nearest->object().transform.Position(), foot))
                    nearest = cell;
            ASSERT_NE(nearest, nullptr);
            EXPECT_EQ(nearest, play().cells[static_cast<size_t>(StartCell(static_cast<int>(play().cells.size())))].get())
                << c.world << "-" << c.level;
            EXPECT_LT(glm::distance(nearest->object().transform.Position(), foot), 0.1f);
            Tap();
            for (int i = 0; i < extraTaps; ++i) Tap();
            stick().cellState = CellState::Dot;   // no shield: any wall touched ends the attempt
            game().Seconds(0.5f);
            EXPECT_EQ(main().gameState, MainController::kRunning) << c.world << "-" << c.level << " taps " << 1 + extraTaps;
        }
    }
}

}  // namespace
}  // namespace ts::test
