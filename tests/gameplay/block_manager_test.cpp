// Cells and the stick: the collect / raise / sink order, the waves of walls and dots, and the
// contacts that score nothing.
#include "play_fixture.h"

#include "platform/headless/recorders.h"

namespace ts::test {
namespace {

class BlockTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        LoadPlay(1, 1);
        StartAttempt();
        WaitUntilBuilt();
    }
    void Run() { Tap(); }
    BlockManager* FirstWall() {
        for (BlockManager* c : Cells())
            if (c->cellState == BlockManager::kWall) return c;
        return nullptr;
    }
    size_t CollectSounds() { return game().audio().OneShots("Collect").size(); }
};

TEST_F(BlockTest, ADotScoresRaisesItsWallAndSinksTheFirstStandingWall) {
    Run();
    BlockManager* oldest = FirstWall();
    ASSERT_NE(oldest, nullptr);
    const int walls = CountState(BlockManager::kWall);
    BlockManager& dot = CellUnderStick(BlockManager::kDot);
    game().Frames(2);
    EXPECT_EQ(score().score, 1);
    EXPECT_EQ(CollectSounds(), 1u);
    EXPECT_FALSE(dot.dotPart->ActiveSelf());
    EXPECT_EQ(dot.cellState, BlockManager::kRaising);
    EXPECT_TRUE(dot.wallPart->ActiveSelf());
    EXPECT_LT(dot.wallPart->transform.LocalScale().z, 0.1f);     // grows from the ground
    EXPECT_EQ(oldest->cellState, BlockManager::kSinking);
    EXPECT_EQ(CountState(BlockManager::kWall), walls - 1);
    game().Seconds(3.05f);
    EXPECT_EQ(dot.cellState, BlockManager::kWall);               // stands after 3 s
    EXPECT_NEAR(dot.wallPart->transform.LocalScale().z, 1, 0.01f);
    EXPECT_EQ(oldest->cellState, BlockManager::kDot);            // the sunk wall gives way to a dot
    EXPECT_TRUE(oldest->dotPart->ActiveSelf());
    EXPECT_FALSE(oldest->wallPart->ActiveSelf());
}

TEST_F(BlockTest, DotsScoreNothingUnlessTheAttemptRuns) {
    CellUnderStick(BlockManager::kDot);   // ready, not yet running
    game().Frames(2);
    EXPECT_EQ(score().score, 0);
    EXPECT_EQ(CollectSounds(), 0u);
}

TEST_F(BlockTest, WithoutAStandingWallADotRaisesWithoutSinking) {
    Run();
    for (BlockManager* c : Cells())
        if (c->cellState == BlockManager::kWall) c->cellState = BlockManager::kSinking;
    const int sinking = CountState(BlockManager::kSinking);
    BlockManager& dot = CellUnderStick(BlockManager::kDot);
    game().Frames(2);
    EXPECT_EQ(dot.cellState, BlockManager::kRaising);
    EXPECT_EQ(CountState(BlockManager::kSinking), sinking);
}

TEST_F(BlockTest, AFreshLevelTurnsItsDotsIntoWallsTogetherAndTheWallsSinkInTurn) {
    const int dots = CountState(BlockManager::kDot), walls = CountState(BlockManager::kWall);
    ASSERT_EQ(dots + walls, 129);
    game().Seconds(2);   // the first tap restarts every timer, however long the player waited
    Run();
    stick().cellState = CellState::NoContacts;   // a stick that touches nothing: the level's own cycle only
    game().Seconds(5.9f);
    EXPECT_EQ(CountState(BlockManager::kDot), dots);
    game().Seconds(0.15f);
    // Every dot rises at once; each rise sinks the first standing wall, while there is one.
    EXPECT_EQ(CountState(BlockManager::kRaising), dots);
    EXPECT_EQ(CountState(BlockManager::kSinking), std::min(dots, walls));
    game().Seconds(3);
    EXPECT_EQ(CountState(BlockManager::kWall), dots);
    EXPECT_EQ(CountState(BlockManager::kDot), std::min(dots, walls));
}

}  // namespace
}  // namespace ts::test
