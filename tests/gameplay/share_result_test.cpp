// The share from the result panel tells what was played: the score, and the level in a world.
#include "support/main_scene_fixture.h"

#include "gameplay/main_controller.h"
#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
#include "services/msg_window.h"
#include "services/persisted_keys.h"

#include <fmt/format.h>

namespace ts::test {
namespace {

class ShareResultTest : public MainSceneTest {
protected:
    void BeforeStart() override { SaveVeteran(8, 0); }
    // An attempt ended with `score` dots, the result panel up, then its share button pressed.
    std::string ShareAfter(int score) {
        StartAttemptAndTap();
        CrashWithScore(score);
        RunUntil([&] { return PanelShown(4) || PanelShown(3); }, 6);
        if (PanelShown(3)) Click("NoThanks");
        RunUntil([&] { return PanelShown(4); }, 6);
        game().Seconds(1);   // the panel has slid in
        game().device().clipboard.clear();
        if (!Click("ResultShare")) return "<no share button>";
        game().Frames(5);
        engine().world.Each<MsgWindow>([](MsgWindow& w) { w.Close(); });   // the desktop's notice
        game().Frame();
        return game().device().clipboard;
    }
};

TEST_F(ShareResultTest, TheShareCarriesTheScoreAndTheLevel) {
    const std::string tail = GlobalHelper::DefaultShareText();   // the game's words and link follow
    EXPECT_EQ(ShareAfter(6), fmt::format("I scored 6 in the arcade! {}", tail));

    engine().prefs().SetInt(keys::kWorld.name, 1);
    engine().prefs().SetInt(keys::kWorldMax.name, 1);
    GlobalHelper::SaveWorldRecord(1, 3, 3, 0, true);
    EXPECT_EQ(ShareAfter(2), fmt::format("I scored 2 on level 01-03! {}", tail));
}

}  // namespace
}  // namespace ts::test
