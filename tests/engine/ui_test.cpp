#include "platform/engine/engine.h"
#include "support/game_fixture.h"

namespace ts {
namespace {

class UiTest : public test::GameTest {
protected:
    Object& canvas() {
        if (!canvas_) {
            canvas_ = &engine().world.Create("Canvas");
            canvas_->Add<Canvas>();
        }
        return *canvas_;
    }
    Button& MakeButton(const char* name, Vec2 pos, int* clicks) {
        Object& o = engine().world.Create(name, &canvas());
        auto& r = o.Add<RectTransform>();
        r.anchoredPosition = pos;
        r.sizeDelta = {200, 100};
        o.Add<Image>();
        auto& b = o.Add<Button>();
        b.onClick = [clicks] { ++*clicks; };
        return b;
    }
    Object* canvas_ = nullptr;
};

TEST_F(UiTest, ClickHappensOnReleaseOverTheSameButton) {
    int clicks = 0;
    MakeButton("b", {0, 0}, &clicks);
    const Vec2 centre{512, game().engine().screen.CanvasHeight() / 2};
    game().PressAt(centre);
    game().Frame();
    EXPECT_EQ(clicks, 0) << "a press alone does not click";
    game().ReleaseAt(centre);
    game().Frame();
    EXPECT_EQ(clicks, 1);

    game().PressAt(centre);
    game().Frame();
    game().ReleaseAt(centre + Vec2(400, 0));   // dragged off before release
    game().Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, HitTestingSkipsDisabledHiddenAndScaledToZero) {
    int below = 0, above = 0;
    MakeButton("below", {0, 0}, &below);
    Button& top = MakeButton("above", {0, 0}, &above);
    const Vec2 centre{512, game().engine().screen.CanvasHeight() / 2};
    game().Tap(centre);
    EXPECT_EQ(above, 1);
    top.interactable = false;
    game().Tap(centre);
    EXPECT_EQ(below, 1) << "a disabled button lets the click through to what is beneath";
    top.interactable = true;
    top.object().transform.SetLocalScale({0, 0, 0});
    game().Tap(centre);
    EXPECT_EQ(below, 2) << "scale 0 hides an object from clicks";
    top.object().transform.SetLocalScale({1, 1, 1});
    top.object().SetActive(false);
    game().Tap(centre);
    EXPECT_EQ(below, 3);
}

TEST_F(UiTest, RectLayoutFollowsAnchorsPivotAndScale) {
    Object& panel = engine().world.Create("panel", &canvas());
    auto& pr = panel.Add<RectTransform>();
    pr.Stretch();
    Object& child = engine().world.Create("child", &panel);
    auto& cr = child.Add<RectTransform>();
    cr.anchorMin = cr.anchorMax = {0, 0};
    cr.pivot = {0, 0};
    cr.anchoredPosition = {10, 20};
    cr.sizeDelta = {100, 50};
    Rect r = cr.CanvasRect();
    EXPECT_FLOAT_EQ(r.x, 10);
    EXPECT_FLOAT_EQ(r.y, 20);
    EXPECT_FLOAT_EQ(r.width, 100);
    child.transform.SetLocalScale({2, 2, 1});
    r = cr.CanvasRect();
    EXPECT_FLOAT_EQ(r.width, 200) << "scale grows the rectangle about its pivot";
    EXPECT_FLOAT_EQ(r.x, 10);
    // local position and anchored position describe the same placement
    const Vec3 local = child.transform.LocalPosition();
    child.transform.SetLocalPosition(local + Vec3(5, 0, 0));
    EXPECT_FLOAT_EQ(cr.anchoredPosition.x, 15);
}

TEST_F(UiTest, TextFieldTakesTypedTextAndReportsEndOfEdit) {
    Object& o = engine().world.Create("field", &canvas());
    auto& r = o.Add<RectTransform>();
    r.sizeDelta = {300, 80};
    auto& field = o.Add<TextField>();
    field.digitsOnly = true;
    std::string ended;
    field.onEndEdit = [&](const std::string& t) { ended = t; };
    const Vec2 centre{512, game().engine().screen.CanvasHeight() / 2};
    game().Tap(centre);
    ASSERT_TRUE(field.focused);
    engine().input.TypeText("12a3");
    game().Frame();
    EXPECT_EQ(field.text, "123");
    game().PressKey(Key::Return);
    game().Frame();
    EXPECT_EQ(ended, "123");
    EXPECT_FALSE(field.focused);
}

}  // namespace
}  // namespace ts
