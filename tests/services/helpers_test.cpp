// The small shared operations: camera fitting, wrapping, the random pick, prices, the clock.
#include "support/services_fixture.h"

#include <ctime>
#include <set>

namespace ts::test {
namespace {

// Checks the small static helpers against tables of worked results. Functions that depend on the
// screen take neither a size nor a camera as argument, so Screen first installs a new game with
// the wanted resolution and then creates its main camera; the reference it returns belongs to that
// game and is fetched anew for each case. The random helpers are judged by the set of values they
// give over many draws, the clock by a short time window.
class HelpersTest : public ServicesTest {
protected:
    Camera& Screen(int w, int h, float fov = 60, float ortho = 5) {
        HeadlessOptions o;
        o.screenWidth = w;
        o.screenHeight = h;
        Install(StartGame(o));
        auto& cam = engine().world.Create("Main Camera").Add<Camera>();
        cam.fieldOfView = fov;
        cam.orthographicSize = ortho;
        return cam;
    }
};

TEST_F(HelpersTest, FitCameraToAspectExamples) {
    // A base of -1 stands for the value the camera already has, here a field of view of 60; the
    // orthographic case passes its 5 explicitly and gets 5 * 1.624 = 8.12.
    struct Case { int w, h; float base, target; bool perspective; float expected; };
    // The target is blended in as the aspect goes from 3:4 (0.75) down to 1125:2436 (about
    // 0.4618). 1080:1920 is 0.5625, so the share is 0.1875 / 0.2882 = 0.6506 and the result about
    // 79.52.
    const float k1080 = 60 + (90 - 60) * static_cast<float>((0.5625 - 0.75) / (1125.0 / 2436.0 - 0.75));
    const Case cases[] = {
        {1536, 2048, -1, 90, true, 60},         // 3:4: the camera stays as it is
        {1125, 2436, -1, 90, true, 90},         // the reference phone gets the target
        {1080, 1920, -1, 90, true, k1080},      // between: base + (90 - base) * 0.6506
        {1125, 2436, 5, -1, false, 8.12f},      // -1 target: base * 1.624
        {2048, 1536, -1, 90, true, 60},         // landscape: unchanged
    };
    for (const Case& c : cases) {
        Camera& cam = Screen(c.w, c.h);
        const float v = GlobalGameHelper::FitCameraToAspect(c.base, c.target, c.perspective);
        EXPECT_NEAR(v, c.expected, 1e-3) << c.w << "x" << c.h;
        // The result must be both returned and set on the camera, in the field that belongs to the
        // projection.
        EXPECT_NEAR(c.perspective ? cam.fieldOfView : cam.orthographicSize, c.expected, 1e-3) << c.w << "x" << c.h;
    }
    EXPECT_NEAR((k1080 - 60) / 30, 0.6506f, 1e-4);
}

TEST_F(HelpersTest, MenuCameraPlacement) {
    Camera& cam = Screen(540, 960);
    GlobalGameHelper::PlaceMenuCamera(0);
    EXPECT_EQ(cam.transform().Position(), Vec3(0, 0, 0));
    GlobalGameHelper::PlaceMenuCamera(1);
    const Vec3 p = cam.transform().Position();
    EXPECT_NEAR(p.y, 12, 1e-4);
    EXPECT_NEAR(p.z, 12, 1e-4);
    const Quat expected = EulerToQuat({30, 180, 0});
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1 and not the components.
    EXPECT_NEAR(std::abs(glm::dot(cam.transform().LocalRotation(), expected)), 1.f, 1e-4);
}

TEST_F(HelpersTest, WrapValueExamples) {
    // Mode 0 wraps into 0 up to but not including the period: 370 gives 10 and 720 gives 0. Mode
    // -1 wraps to the negative side, so 10 becomes -350 while 0 stays 0. The unknown mode 7 leaves
    // 5 as it is.
    struct Case { float v, p; int mode; float expected; };
    for (const Case& c : {Case{370, 360, 0, 10}, Case{-10, 360, 0, 350}, Case{10, 360, -1, -350},
                          Case{0, 360, -1, 0}, Case{-10, 360, 1, 350}, Case{720, 360, 0, 0}, Case{5, 360, 7, 5}})
        EXPECT_FLOAT_EQ(GlobalHelper::WrapValue(c.v, c.p, c.mode), c.expected) << c.v << " mode " << c.mode;
}

TEST_F(HelpersTest, RandomRangeExceptNeverGivesTheCurrentValue) {
    std::set<int> seen;
    // The arguments are the current value, the maximum and the minimum, with both ends in range.
    // 400 draws make it practically impossible that one of so few values is missing by chance.
    for (int i = 0; i < 400; ++i) seen.insert(GlobalHelper::RandomRangeExcept(2, 2, 0));
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
    seen.clear();
    // A current value below the range excludes nothing, so all four values must turn up.
    for (int i = 0; i < 400; ++i) seen.insert(GlobalHelper::RandomRangeExcept(-1, 3, 0));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
    seen.clear();
    for (int i = 0; i < 400; ++i) seen.insert(GlobalHelper::RandomRangeExcept(1, 3, 0));
    EXPECT_EQ(seen, (std::set<int>{0, 2, 3}));
    seen.clear();
    for (int i = 0; i < 400; ++i) seen.insert(GlobalHelper::RandomRangeExcept(9, 3, 0));   // above max: max never comes
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(HelpersTest, PricesAndRewards) {
    struct Case { int n, world, stick; };
    // Both prices stop at 100, the stick's from n = 3 and the world's from n = 4; 33 shows that a
    // large n stays there. Below that a stick costs 25 * (n + 1).
    for (const Case& c : {Case{0, 0, 25}, Case{1, 5, 50}, Case{2, 50, 75}, Case{3, 75, 100}, Case{4, 100, 100}, Case{33, 100, 100}}) {
        EXPECT_EQ(GlobalGameHelper::WorldUnlockPrice(c.n), c.world) << c.n;
        EXPECT_EQ(GlobalGameHelper::StickPrice(c.n), c.stick) << c.n;
    }
    EXPECT_EQ(GlobalGameHelper::GetVideoRewardCoins(), 20);
}

TEST_F(HelpersTest, ClockAndListsAndHashes) {
    const auto before = static_cast<int64_t>(std::time(nullptr));
    const int32_t now = GlobalHelper::UnixSeconds();
    EXPECT_GE(now, before);
    // Two seconds of slack cover a second that ticks over between the two readings or a slow
    // machine.
    EXPECT_LE(now, before + 2);
    Object& a = engine().world.Create("a");
    Object& b = engine().world.Create("b");
    const std::vector<Ref<Object>> list{Ref<Object>(&a), Ref<Object>(&b)};
    EXPECT_EQ(GlobalHelper::CopyObjectList(list), list);
    EXPECT_FALSE(GlobalHelper::IsApplePlatform());
    EXPECT_EQ(GlobalHelper::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(GlobalHelper::HashText("abc"), HashText("abc"));
    EXPECT_EQ(GlobalHelper::CheckDigits("3,3,0,").size(), 3u);
    const auto picks = GlobalHelper::PickDistinct(0, 9, 10);
    // Ten picks out of the ten values 0 to 9 must use each one once; a repeat would make the set
    // smaller.
    EXPECT_EQ(std::set<int>(picks.begin(), picks.end()).size(), 10u);
    // The two calls agree only if the picks depend on nothing but the arguments, the key included.
    EXPECT_EQ(GlobalHelper::PickDistinctHashed(0, 227, 114, "key"), PickDistinctHashed(0, 227, 114, "key"));
}

}  // namespace
}  // namespace ts::test
