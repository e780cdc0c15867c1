// The hint as a player meets it: where the button shows, what a hint opens and how the player
// learns it, and the hint panel clear of the coin bar.
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "support/main_scene_fixture.h"
#include "platform/store/key_value_store.h"
#include "menus/ui_query.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

namespace ts::test {
namespace {

class HintTest : public MainSceneTest {
protected:
    // World `world` at `level` with `highest` open, hints in stock; then play up to the first tap.
    void ReadyAt(int world, int level, int highest, int hints) {
        engine().prefs().SetInt(keys::kWorld.name, world);
        engine().prefs().SetInt(keys::kWorldMax.name, world);
        engine().prefs().SetInt(keys::kHintTotal.name, hints);
        if (world > 0) GlobalHelper::SaveWorldRecord(world, level, highest, 0, true);
        ASSERT_TRUE(Click("HomePlayButton"));
        RunUntil([&] { return play().playPhase == 0; }, 3);
        ASSERT_EQ(main().gameState, MainController::kReady);
    }
    bool HintButtonShown() { return play().hintButton && play().hintButton->object().ActiveInHierarchy(); }
    int Hints() { return engine().prefs().GetInt(keys::kHintTotal.name, -1); }
};

// A bought hint at the highest open level opens the next one, and the player is told which and
// where; the level played stays the same, and the spent hint's button goes.
TEST_F(HintTest, AHintOpensTheNextLevelAndSaysSo) {
    ReadyAt(1, 1, 1, 1);
    ASSERT_TRUE(HintButtonShown());
    ASSERT_TRUE(Click("HintButton"));
    EXPECT_EQ(Hints(), 0);
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(1).maxLevel, 2);
    EXPECT_EQ(play().currentLevel, 1);
    ASSERT_TRUE(play().hintNotice);
    EXPECT_TRUE(play().hintNotice->object().ActiveInHierarchy());
    EXPECT_EQ(play().hintNotice->GetText(), "Level 01-02 is open: choose it in Levels.");
    EXPECT_FALSE(HintButtonShown()) << "one hint per run of the game: a second press would do nothing";
    game().Seconds(5);
    EXPECT_FALSE(play().hintNotice->object().ActiveInHierarchy()) << "the notice goes after a moment";
}

// Where a hint would open nothing the button is not offered, and no hint is spent.
TEST_F(HintTest, NoHintButtonWhereAHintOpensNothing) {
    struct Case { const char* where; int world, level, highest; };
    const Case cases[] = {{"the arcade", 0, 1, 1}, {"below the highest open level", 1, 3, 5}, {"the last level", 1, 100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ReadyAt(c.world, c.level, c.highest, 2);
        EXPECT_FALSE(HintButtonShown());
        play().UseHint();   // as a stale press would
        EXPECT_EQ(Hints(), 2);
        EXPECT_EQ(c.world > 0 ? GlobalHelper::LoadWorldRecord(c.world).maxLevel : c.highest, c.highest);
        engine().scenes.Load("MainScene");   // a new scene, whose button starts shown
        game().Frames(3);
        RunUntil([&] { return Find("HomePlayButton") != nullptr; }, 3);
    }
}

// With no hint in stock the button opens the hint panel; the coin bar it brings along does not
// cover the button, and the panel's closer leads back to the level waiting for its first tap.
TEST_F(HintTest, TheCoinBarOfTheHintPanelLeavesTheButtonUncovered) {
    ReadyAt(1, 1, 1, 0);
    ASSERT_TRUE(Click("HintButton"));
    ASSERT_TRUE(play().hintPanel->ActiveSelf());
    ASSERT_TRUE(PanelShown(0)) << "the balance shows beside the offer";
    const Object* pill = main().panels[0]->FindChild("Coins");
    ASSERT_NE(pill, nullptr);
    const Rect a = pill->rect()->CanvasRect(), b = play().hintButton->object().rect()->CanvasRect();
    const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    EXPECT_FALSE(overlap);
    ASSERT_TRUE(Click("HintClose"));
    EXPECT_FALSE(play().hintPanel->ActiveSelf());
    EXPECT_TRUE(HintButtonShown());
    EXPECT_EQ(main().gameState, MainController::kReady);
}

}  // namespace
}  // namespace ts::test
