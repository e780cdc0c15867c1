// The developer's presentation tools: the icon poser's taps and replay key, and the sticker
// sheets' pages, where a model number without a model leaves empty frames.
#include "content/dev_tools.h"
#include "content/game_content.h"
#include "content/ui_content.h"
#include "gameplay/apple_sticker_controller.h"
#include "gameplay/icon_controller.h"
#include "support/game_fixture.h"

namespace ts::test {
namespace {

class PresentationToolsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        RegisterGameContent(engine());
        Object& links = ui::MakeCanvas(engine().world, "Links", 10);
        AddDevTools(engine().world, links);
        game().Frame();
    }
    Object& Tool(const char* name) { return *engine().world.Find("DevToolsUi")->FindChild(name); }
};

TEST_F(PresentationToolsTest, EachTapPlaysTheNextMotionAndKeyTwoReplaysIt) {
    Object& tool = Tool("IconTool");
    tool.SetActive(true);
    IconController& poser = *tool.Get<IconController>();
    Animator& animator = *poser.previewModel->GetInChildren<Animator>(true);
    game().Frame();
    EXPECT_EQ(poser.stateIndex, -1);
    game().PressKey(Key::Alpha2);   // nothing chosen yet: nothing to replay
    game().Frame();
    EXPECT_EQ(poser.stateIndex, -1);
    const std::vector<std::string> expected = {"Idle", "Jump", "Spin", "Wave", "Idle"};
    for (const std::string& state : expected) {
        game().Tap({512, 900});
        EXPECT_EQ(animator.CurrentState(), state);
    }
    EXPECT_EQ(poser.stateIndex, 0);   // round again after the last
    game().Tap({512, 900});
    game().Seconds(0.3f);
    ASSERT_EQ(animator.CurrentState(), "Jump");
    const float into = animator.StateTime();
    game().PressKey(Key::Alpha2);
    game().Frame();
    EXPECT_EQ(poser.stateIndex, 1);
    EXPECT_LT(animator.StateTime(), into);   // from the start again
}

TEST_F(PresentationToolsTest, TheSheetRunsToItemNinetyThreeAndLeavesFramesOfMissingModelsEmpty) {
    Object& tool = Tool("StickerTool");
    tool.SetActive(true);
    game().Frames(3);
    AppleStickerController& sheet = *tool.Get<AppleStickerController>();
    EXPECT_EQ(sheet.stickerPanel->lastItem, 93);
    EXPECT_EQ(sheet.stickerPanel->pageCount, 32);

    // Page 11 holds models 33 (the last stick), 34 and 35 (none).
    Object& page = ui::Node(engine().world, sheet.stickerPanel->content.get(), "11", ui::Fill());
    sheet.BuildStickerPage(11, {&page, nullptr});
    ASSERT_EQ(page.ChildCount(), 9u);
    int filled = 0;
    for (Object* frame : page.Children()) {
        Object* holder = frame->Child(0);
        ASSERT_NE(holder, nullptr);
        filled += holder->ChildCount() > 0;
    }
    EXPECT_EQ(filled, 3);
    const Animator* spin = page.Child(1)->Child(0)->Child(0)->GetInChildren<Animator>(true);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->controller, sheet.stickerAnimations[1]);   // the middle column's motion
    game().Frames(3);
}

}  // namespace
}  // namespace ts::test
