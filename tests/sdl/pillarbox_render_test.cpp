// A landscape window, read back by pixel: the UI fills the centred column and nothing of it
// reaches the bars, and a ball in the 3D view is as wide as it is tall.
#include "support/window/display_fixture.h"
#include "scene_builder.h"

#include <gtest/gtest.h>

namespace ts::test {
namespace {

bool Blue(Picture::Rgb c) { return c.b > 200 && c.r < 80 && c.g < 80; }
bool Green(Picture::Rgb c) { return c.g > 60 && c.g > c.r + 30 && c.g > c.b + 30; }

class PillarboxRender : public DisplayTest {};

TEST_F(PillarboxRender, TheColumnHoldsTheUiAndTheBallStaysRound) {
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    Open(o);
    const Viewport& v = engine().viewport;
    ASSERT_EQ(v.windowWidth, 1280) << "the window came out another size";
    ASSERT_EQ(v.x, 370);
    AddCameraAndLight(engine());
    AddMesh(engine(), meshes::Sphere(48, 32), {0, 0, 0}, 4, {0.2f, 0.8f, 0.3f});
    Object& canvas = AddCanvas(engine());
    Object& cover = AddRect(engine(), canvas, {0, 0}, {0, 0}, "cover");
    cover.Get<RectTransform>()->Stretch();
    cover.Add<Image>().color = {0, 0, 1, 1};
    Frames(2);
    Picture pic = Capture();
    ASSERT_EQ(pic.width, 1280);
    EXPECT_EQ(pic.CountWhere(370, 0, 910, 720, Blue), 540 * 720);   // the whole column
    EXPECT_EQ(pic.CountWhere(0, 0, 370, 720, Blue), 0);              // the bars: none of it
    EXPECT_EQ(pic.CountWhere(910, 0, 1280, 720, Blue), 0);

    cover.SetActive(false);
    Frames(1);
    pic = Capture();
    const int across = pic.CountWhere(0, 359, 1280, 361, Green) / 2;
    const int down = pic.CountWhere(639, 0, 641, 720, Green) / 2;
    ASSERT_GT(across, 100);
    EXPECT_NEAR(across, down, 3);
    EXPECT_EQ(pic.CountWhere(0, 0, 370, 720, Green), 0);   // the ball is drawn in the column only
}

}  // namespace
}  // namespace ts::test
