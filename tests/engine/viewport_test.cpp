// The play area in windows of every shape: where it lies, the screen the game lays out in, and
// a ball that stays round under the camera's projection.
#include "platform/engine/engine.h"
#include "support/game_fixture.h"

#include <glm/gtc/matrix_transform.hpp>

namespace ts {
namespace {

using ViewportTest = test::GameTest;

TEST_F(ViewportTest, WindowsWiderThanThreeByFourGetACentredColumn) {
    struct Case { int windowW, windowH; int x, width, height; };
    const Case cases[] = {
        {540, 960, 0, 540, 960},        // the default portrait window: all of it
        {1080, 2400, 0, 1080, 2400},    // a tall phone
        {768, 1024, 0, 768, 1024},      // exactly 3:4: still all of it
        {769, 1024, 0, 768, 1024},      // one pixel wider: a column, the odd pixel in the bar
        {1280, 720, 370, 540, 720},     // landscape
        {1920, 1080, 555, 810, 1080},
        {360, 640, 0, 360, 640},
        {1000, 1000, 125, 750, 1000},   // square
        {3000, 1, 1499, 1, 1},          // a sliver never gives an empty area
        {0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.windowW << "x" << c.windowH);
        engine().SetWindowSize(c.windowW, c.windowH);
        const Viewport& v = engine().viewport;
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, 0);
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
        EXPECT_EQ(engine().screen.width, c.width);   // the game lays out in the play area alone
        EXPECT_EQ(engine().screen.height, c.height);
        EXPECT_LE(v.Aspect(), Viewport::kWidestAspect + 1.f / static_cast<float>(v.height));
        EXPECT_LE(v.x + v.width, std::max(1, c.windowW));   // centred: bars of equal width, give or take a pixel
        EXPECT_LE(std::abs(std::max(1, c.windowW) - (v.x + v.width) - v.x), 1);
    }
}

// A ball seen through the projection the renderer makes from the screen covers as many pixels
// across as up and down, in any window.
TEST_F(ViewportTest, TheBallIsRoundInEveryWindow) {
    Camera& camera = engine().world.Create("Camera").Add<Camera>();
    camera.fieldOfView = 60;
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1000, 1000}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        engine().SetWindowSize(w, h);
        const Screen& s = engine().screen;
        const Mat4 p = camera.Projection(static_cast<float>(s.width) / static_cast<float>(s.height));
        auto pixels = [&](Vec3 point) {   // clip space to the play area's pixels
            const Vec4 c = p * Vec4(point, 1);
            return Vec2((c.x / c.w + 1) * 0.5f * static_cast<float>(s.width), (c.y / c.w + 1) * 0.5f * static_cast<float>(s.height));
        };
        const Vec2 centre = pixels({0, 0, -10});
        const float across = pixels({1, 0, -10}).x - centre.x;
        const float up = pixels({0, 1, -10}).y - centre.y;
        EXPECT_NEAR(across / up, 1.f, 1e-4f);
    }
}

TEST_F(ViewportTest, AWindowPixelMapsIntoThePlayArea) {
    engine().SetWindowSize(1280, 720);
    const Viewport& v = engine().viewport;
    EXPECT_EQ(v.ToPlayArea({640, 360}), Vec2(270, 360));   // the window's middle is the play area's
    EXPECT_TRUE(engine().screen.Contains(v.ToPlayArea({371, 10})));
    EXPECT_FALSE(engine().screen.Contains(v.ToPlayArea({369, 10})));    // the left bar
    EXPECT_FALSE(engine().screen.Contains(v.ToPlayArea({910, 10})));    // the right bar
    EXPECT_TRUE(engine().screen.Contains(v.ToPlayArea({909, 719})));
}

}  // namespace
}  // namespace ts
