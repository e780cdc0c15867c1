// The window renderer, checked by pixel: a small lit scene, the UI canvas over it and labels in
// six scripts, read back through a PNG as the game's screenshot would be.
#include "support/window/display_fixture.h"
#include "scene_builder.h"
#include "platform/engine/text_markup.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace ts::test {
namespace {

// Small scenes are built through the engine, drawn by the window renderer and read back as a
// picture, whose pixels are compared with colours worked out by hand. Each test calls Open before
// it touches the engine or the runtime. Sample points come from projecting world or canvas
// positions into the picture, so they follow the camera and the canvas scale. Canvas y grows
// upward while picture rows grow downward, which is why a rect's upper left corner is always taken
// at y + height. Exact colours get a small tolerance, and text is judged by counting bright
// pixels.
bool Bright(Picture::Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; }

// These are non-fatal checks, so one wrong sample reports all three channels and the test goes on
// to its other samples.
void ExpectNear(Picture::Rgb got, Picture::Rgb want, int tolerance, const std::string& where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

// Rounds to the nearest step, so 0.4 becomes 102 and 0.72 becomes 184, and drops the alpha.
// Nothing is clamped: a component above 1 would give a value over 255 that no pixel can reach.
Picture::Rgb Expected(Color c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

struct Script { const char* name; const char* text; };
// The number of labels follows from this table. Each text is also checked for missing glyphs, so a
// new script needs a font that covers it.
constexpr Script kScripts[] = {
    {"Latin", "Tap the sphere"},  {"Cyrillic", "Коснись шара"}, {"Greek", "Άγγιξε τη σφαίρα"},
    {"Chinese", "点击球体"},       {"Japanese", "ボールをタップ"}, {"Korean", "공을 터치하세요"},
};

class SceneRender : public DisplayTest {};

TEST_F(SceneRender, LitMeshesHalfFilledImageAndLabelsInSixScripts) {
    Open();
    AddCameraAndLight(engine());
    // The light shines from the camera through the sphere's centre, so the point seen there
    // faces it head on.
    const Vec3 toSphere = glm::normalize(Vec3(-1.5f, 2, 10));
    engine().world.Find("Light")->transform.SetLocalRotation(LookRotation(toSphere));
    const Color sphereColor{0.4f, 0.6f, 0.2f}, boxColor{0.8f, 0.3f, 0.3f};
    AddMesh(engine(), meshes::Sphere(32, 24), {-1.5f, 2, 0}, 2, sphereColor);
    AddMesh(engine(), meshes::Box(), {1.5f, 2, 0}, 1.5f, boxColor);
    Object& canvas = AddCanvas(engine());
    Object& bar = AddRect(engine(), canvas, {0, 0}, {800, 100}, "bar");
    auto& image = bar.Add<Image>();
    image.color = {0.2f, 0.4f, 1.0f, 1};
    image.fillMethod = FillMethod::Horizontal;
    image.fillAmount = 0.5f;
    std::vector<Text*> labels;
    for (size_t i = 0; i < std::size(kScripts); ++i) {
        // Rows are 110 apart and 90 high, which leaves a gap of 20. The first one's top is at
        // -105, clear of the bar that ends at -50, so bright pixels are never counted for two
        // labels.
        Object& o = AddRect(engine(), canvas, {0, -150 - 110.f * static_cast<float>(i)}, {900, 90}, kScripts[i].name);
        auto& t = o.Add<Text>();
        t.SetText(kScripts[i].text);
        t.fontSize = 56;
        labels.push_back(&t);
    }
    Frames(2);
    const Picture pic = Capture();
    // The copy overwrites an older picture, so repeated runs can name the same path.
    if (const char* keep = std::getenv("TS_KEEP_SCREENSHOT"))   // to look at it
        std::filesystem::copy_file(TempPath("capture.png"), keep, std::filesystem::copy_options::overwrite_existing);
    // Fatal on purpose: the samples below read fixed pixels and rely on a picture of 540 x 960.
    ASSERT_EQ(pic.width, 540);
    ASSERT_EQ(pic.height, 960);

    // Lit colour = colour x (ambient + light x cos of the angle to the light).
    const Vec2 s = WorldToPicture({-1.5f, 2, 0}), b = WorldToPicture({1.5f, 2, 0});
    // The cosine for a front facing -z is the light direction's z: 10 / sqrt(1.5² + 2² + 10²),
    // about 0.97. The box's red is then 0.8 x 1.17, about 239 of 255.
    const float ambient = 0.2f, boxFacing = toSphere.z;   // the box's front faces -z
    auto lit = [&](Color c, float facing) {
        return Expected({c.r * (ambient + facing), c.g * (ambient + facing), c.b * (ambient + facing)});
    };
    // The line from the camera to the sphere's centre meets the surface where its normal points
    // straight back at the light, so the cosine is 1.
    ExpectNear(pic.At(static_cast<int>(s.x), static_cast<int>(s.y)), lit(sphereColor, 1), 4, "sphere centre");
    ExpectNear(pic.At(static_cast<int>(b.x), static_cast<int>(b.y)), lit(boxColor, boxFacing), 4, "box centre");
    ExpectNear(pic.At(5, 5), Expected({0.1f, 0.1f, 0.15f}), 2, "background");

    // The bar spans canvas x 112..912; half filled from the left ends at the middle, x = 512.
    const float canvasMid = engine().screen.CanvasHeight() / 2;
    const Vec2 edge = CanvasToPicture({512, canvasMid});
    const int row = static_cast<int>(edge.y);
    // Samples sit three pixels to either side of the edge, so a softened or rounded edge pixel
    // cannot decide the result.
    ExpectNear(pic.At(static_cast<int>(edge.x) - 3, row), Expected(image.color), 2, "filled side of the edge");
    ExpectNear(pic.At(static_cast<int>(edge.x) + 3, row), Expected({0.1f, 0.1f, 0.15f}), 2, "empty side of the edge");
    ExpectNear(pic.At(static_cast<int>(CanvasToPicture({120, 0}).x), row), Expected(image.color), 2, "bar's left end");

    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(kScripts[i].name);
        const Rect r = labels[i]->object().rect()->CanvasRect();
        const Vec2 topLeft = CanvasToPicture({r.x, r.y + r.height}), bottomRight = CanvasToPicture({r.x + r.width, r.y});
        const int ink = pic.CountWhere(static_cast<int>(topLeft.x), static_cast<int>(topLeft.y),
                                       static_cast<int>(bottomRight.x), static_cast<int>(bottomRight.y), Bright);
        // The minimum is low enough for thin strokes, yet an empty label still fails.
        EXPECT_GT(ink, 150) << "no ink inside the label";
        // Centred text leaves both ends of its rect clear.
        EXPECT_EQ(pic.CountWhere(static_cast<int>(topLeft.x), static_cast<int>(topLeft.y), static_cast<int>(topLeft.x) + 40,
                                 static_cast<int>(bottomRight.y), Bright), 0);
        // Forty picture pixels are about 76 canvas units, so together with the check on the left
        // this fails for text that is aligned to one side or fills its rect.
        EXPECT_EQ(pic.CountWhere(static_cast<int>(bottomRight.x) - 40, static_cast<int>(topLeft.y),
                                 static_cast<int>(bottomRight.x), static_cast<int>(bottomRight.y), Bright), 0);
        // Every character has a glyph in the face chosen for it: no missing-glyph boxes.
        const auto missing = runtime().fonts().FirstMissing(kScripts[i].text);
        EXPECT_FALSE(missing.has_value()) << "U+" << std::hex << static_cast<uint32_t>(missing.value_or(0));
    }
}

TEST_F(SceneRender, CjkRunsUseTheCjkFaceAndOthersTheLatinOne) {
    Open();
    FontSet& fonts = runtime().fonts();
    // Fatal, because the CJK checks below mean nothing without such a font on the machine.
    ASSERT_TRUE(fonts.HasCjk()) << "no CJK font installed (fonts-wqy-microhei)";
    EXPECT_EQ(fonts.FaceFor(U'A'), FontFace::Latin);
    EXPECT_EQ(fonts.FaceFor(U'Ж'), FontFace::Latin);
    EXPECT_EQ(fonts.FaceFor(U'Ω'), FontFace::Latin);
    for (char32_t cp : {U'点', U'ボ', U'공', U'。'}) EXPECT_EQ(fonts.FaceFor(cp), FontFace::Cjk) << static_cast<uint32_t>(cp);
    EXPECT_THAT(fonts.File(FontFace::Latin).family, testing::HasSubstr("DejaVu"));
    // FaceFor only tells which face is chosen; this asks the loaded font itself whether it holds
    // the glyph.
    for (char32_t cp : {U'点', U'ボ', U'공'})
        EXPECT_TRUE(TTF_GlyphIsProvided32(fonts.Get(FontFace::Cjk, 30, false, false), cp));
}

TEST_F(SceneRender, TexturedQuadShowsItsTextureUprightAndHonoursTheOffset) {
    Open();
    AddCameraAndLight(engine());
    auto texture = std::make_shared<Texture>();
    texture->width = 2;
    texture->height = 2;
    // Bottom row red | green, top row blue | white (rows run bottom-up).
    texture->pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // Unlit and white, so neither the light nor a tint changes the texture's colours.
    Object& quad = AddMesh(engine(), meshes::Quad(), {0, 0, 0}, 4, Color::White(), ShaderKind::Unlit);
    Material& m = quad.Get<MeshRenderer>()->OwnMaterial();
    m.texture = texture;
    // The quad reaches from -2 to 2, so each of the four texels covers 2 x 2 units and these
    // points are texel centres, where blending with neighbours does not matter.
    const Vec2 lowLeft = WorldToPicture({-1, -1, 0}), lowRight = WorldToPicture({1, -1, 0}), up = WorldToPicture({-1, 1, 0});
    Frames(1);
    Picture pic = Capture();
    ExpectNear(pic.At(static_cast<int>(lowLeft.x), static_cast<int>(lowLeft.y)), {255, 0, 0}, 3, "lower left");
    ExpectNear(pic.At(static_cast<int>(lowRight.x), static_cast<int>(lowRight.y)), {0, 255, 0}, 3, "lower right");
    ExpectNear(pic.At(static_cast<int>(up.x), static_cast<int>(up.y)), {0, 0, 255}, 3, "upper left");

    // Half the width is one texel of two. The left sample moves from u = 0.25 to 0.75 and reads
    // green; the right one moves from 0.75 to 1.25, which wraps to 0.25 and reads red. Changing
    // the material is enough, as the next capture shows it.
    m.textureOffset = {0.5f, 0};   // the texture repeats: the columns swap
    pic = Capture();
    ExpectNear(pic.At(static_cast<int>(lowLeft.x), static_cast<int>(lowLeft.y)), {0, 255, 0}, 3, "lower left, offset");
    ExpectNear(pic.At(static_cast<int>(lowRight.x), static_cast<int>(lowRight.y)), {255, 0, 0}, 3, "lower right, offset");
}

TEST_F(SceneRender, TransparentMeshBlendsOverWhatIsBehindIt) {
    Open();
    AddCameraAndLight(engine(), Color::Black());
    AddMesh(engine(), meshes::Quad(), {0, 0, 1}, 4, {1, 0, 0, 1}, ShaderKind::Unlit);      // behind
    AddMesh(engine(), meshes::Quad(), {0, 0, 0}, 2, {0, 0, 1, 0.5f}, ShaderKind::Unlit);   // in front, half clear
    const Vec2 centre = WorldToPicture({0, 0, 0});
    const Picture pic = Capture();
    // Half of blue over half of red is 127.5 in each, rounded to 128. The red quad has to be drawn
    // first, or none of it could show through the blue one.
    ExpectNear(pic.At(static_cast<int>(centre.x), static_cast<int>(centre.y)), {128, 0, 128}, 3, "blend");
}

// The renderer leaves out what cannot show: a box wholly behind an occluding ball and one behind
// the camera; a box peeking past the ball's edge still shows. A ball that is not marked as an
// occluder hides nothing from the renderer.
TEST_F(SceneRender, MeshesBehindAnOccludingBallOrOutOfViewAreLeftOut) {
    Open();
    AddCameraAndLight(engine(), Color::Black());   // at (0, 0, -10) looking along +z
    Object& ball = AddMesh(engine(), meshes::Sphere(24, 16), {0, 0, 0}, 4, {0.2f, 0.6f, 0.2f});   // radius 2
    ball.Get<MeshRenderer>()->occludes = true;
    const Color red{0.9f, 0.1f, 0.1f};
    AddMesh(engine(), meshes::Box(), {0, 0, 4}, 0.5f, red);      // straight behind the ball
    AddMesh(engine(), meshes::Box(), {0, 0, -12}, 0.5f, red);    // behind the camera
    AddMesh(engine(), meshes::Box(), {2.6f, 0, 2}, 0.5f, red);   // its centre just past the ball's edge
    Picture pic = Capture();
    // The box straight behind the ball and the one behind the camera count; the ball and the
    // peeking box do not.
    EXPECT_EQ(runtime().renderer().Stats().meshesCulled, 2);
    // The box is 12 units from the camera and the z = 0 plane is 10, so the line to its centre
    // crosses that plane at 2.6 x 10 / 12, about 2.17. The ball's outline there is at about 2.04.
    const Vec2 peek = WorldToPicture({2.6f * 10 / 12, 0, 0});   // where its centre shows
    const auto c = pic.At(static_cast<int>(peek.x), static_cast<int>(peek.y));
    EXPECT_GT(c.r, c.g + 60) << "the box past the edge is drawn";
    ball.Get<MeshRenderer>()->occludes = false;
    pic = Capture();
    // Only the box behind the camera is still left out, since that test does not depend on an
    // occluder.
    EXPECT_EQ(runtime().renderer().Stats().meshesCulled, 1);
}

TEST_F(SceneRender, SkyGradientFillsTheBackgroundAndItsRotationTurnsIt) {
    Open();
    Object& cam = AddCameraAndLight(engine());
    cam.Get<Camera>()->clearToSky = true;
    auto sky = std::make_shared<Material>();
    sky->shader = ShaderKind::Sky;
    sky->skyTop = {0.9f, 0.1f, 0.1f, 1};
    sky->skyBottom = {0.1f, 0.1f, 0.9f, 1};
    engine().renderSettings.skybox = sky;
    const Picture front = Capture();
    const auto top = front.At(270, 5), bottom = front.At(270, 955);
    EXPECT_GT(top.r, top.b) << "upper part leans to the top colour";
    EXPECT_GT(bottom.b, bottom.r) << "lower part leans to the bottom colour";
    sky->SetFloat("_Rotation", 180);
    const Picture turned = Capture();
    // Both sky colours have the same green, so blending them by height alone could never change
    // it. A difference in green must come from a part of the sky that varies with the heading.
    EXPECT_NE(front.At(270, 480).g, turned.At(270, 480).g) << "a turned sky looks different ahead";
    sky->SetFloat("_Rotation", 360);
    const Picture around = Capture();
    ExpectNear(around.At(270, 480), front.At(270, 480), 1, "a full turn comes back");
}

TEST_F(SceneRender, ParticlesAndTrailsShowOverTheScene) {
    Open();
    AddCameraAndLight(engine(), Color::Black());
    Object& emitter = engine().world.Create("sparks");
    emitter.transform.SetLocalPosition({-1.5f, 0, 0});
    auto& ps = emitter.Add<ParticleSystem>();
    // No speed and no radius keep the particle exactly at the emitter. A burst of one with no
    // steady emission gives the single particle counted below, and its long life and equal start
    // and end values keep age from changing it.
    ps.startSpeed = 0;
    ps.shapeRadius = 0;
    ps.startSize = 1.5f;
    ps.endSize = 1.5f;
    ps.startLifetime = 100;
    ps.emissionRate = 0;
    ps.burst = 1;
    ps.startColor = ps.endColor = {1, 1, 0, 1};
    ps.Play();
    Object& mover = engine().world.Create("mover");
    auto& trail = mover.Add<Trail>();
    trail.time = 100;
    trail.startWidth = trail.endWidth = 0.6f;
    trail.startColor = trail.endColor = {0, 1, 1, 1};
    // Each position gets its own frame so that the trail can record it: eleven points from x = 0.5
    // to 2.0. The sample at 1.2 falls between the points at 1.10 and 1.25.
    for (int i = 0; i <= 10; ++i) {
        mover.transform.SetLocalPosition({0.5f + 0.15f * static_cast<float>(i), -2, 0});
        Frames(1);
    }
    const Picture pic = Capture();
    const Vec2 spark = WorldToPicture({-1.5f, 0, 0}), ribbon = WorldToPicture({1.2f, -2, 0});
    ExpectNear(pic.At(static_cast<int>(spark.x), static_cast<int>(spark.y)), {255, 255, 0}, 6, "particle centre");
    ExpectNear(pic.At(static_cast<int>(ribbon.x), static_cast<int>(ribbon.y)), {0, 255, 255}, 6, "trail ribbon");
    EXPECT_EQ(runtime().renderer().Stats().particles, 1);
    // Eleven points make at most ten segments; the loose limit leaves the trail free to skip some.
    EXPECT_GT(runtime().renderer().Stats().trailSegments, 5);
}

// Each alignment puts the ink in its own ninth of a large label's rect.
TEST_F(SceneRender, NineAlignmentsPlaceTheTextInTheirCorner) {
    Open();
    AddCameraAndLight(engine(), Color::Black());
    Object& canvas = AddCanvas(engine());
    Object& o = AddRect(engine(), canvas, {0, 0}, {900, 900});
    auto& t = o.Add<Text>();
    t.SetText("Wg");
    t.fontSize = 60;
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE(a);
        // The enum's order is relied on here: it runs row by row from the upper left, so 5 means
        // column 2, row 1, the middle of the right side. Reordering TextAlign would break this
        // test.
        t.alignment = static_cast<TextAlign>(a);
        const Picture pic = Capture();
        const Rect r = o.rect()->CanvasRect();
        const Vec2 tl = CanvasToPicture({r.x, r.y + r.height});
        // A third of the rect is 300 canvas units; with 1024 units across 540 pixels that is about
        // 158 pixels.
        const float cell = r.width / 3 * 540.f / 1024.f;
        const int column = a % 3, row = a / 3;
        int inside = 0, total = 0;
        for (int cy = 0; cy < 3; ++cy)
            for (int cx = 0; cx < 3; ++cx) {
                const int x0 = static_cast<int>(tl.x + cell * static_cast<float>(cx));
                const int y0 = static_cast<int>(tl.y + cell * static_cast<float>(cy));
                const int n = pic.CountWhere(x0, y0, x0 + static_cast<int>(cell), y0 + static_cast<int>(cell), Bright);
                total += n;
                if (cx == column && cy == row) inside = n;
            }
        EXPECT_GT(inside, 50);
        // Comparing with the total catches text that only partly lies in its ninth, which a
        // minimum alone would let through.
        EXPECT_EQ(inside, total) << "ink outside the expected ninth";
    }
}

}  // namespace
}  // namespace ts::test
