// The decorations: the water's wave on any mesh, its texture scroll with the wrap and the camera
// that moves, and the background objects that live once however often their scene loads.
#include "content/game_content.h"
#include "gameplay/bg_star_manager.h"
#include "gameplay/wave_gen.h"
#include "services/global_helper.h"
#include "support/game_fixture.h"

#include <cmath>
#include <functional>

namespace ts::test {
namespace {

class WaveGenTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Object& eye = engine().world.Create("Main Camera");
        eye.Add<Camera>();
        cameraObject = &eye;
    }
    WaveGen& Water(std::shared_ptr<Mesh> mesh, const std::function<void(WaveGen&)>& designer = [](WaveGen&) {}) {
        Object& o = engine().world.Create("Water");
        auto& r = o.Add<MeshRenderer>();
        r.mesh = std::move(mesh);
        r.material = std::make_shared<Material>();
        auto& wave = o.Add<WaveGen>();
        designer(wave);
        game().Frame();   // started: it took its mesh and material
        return wave;
    }
    Object* cameraObject = nullptr;
};

TEST_F(WaveGenTest, EveryVertexRisesBySineAndNoiseWhateverTheMeshShape) {
    // A ball: its vertices share few noise inputs, unlike a flat sheet's columns.
    auto mesh = meshes::Sphere(12, 8, 2);
    const std::vector<Vec3> base = mesh->vertices;
    WaveGen& wave = Water(mesh);
    wave.waveAmplitude = 0.3f;
    wave.waveSpeed = 2;
    wave.noiseAmount = 0.7f;
    wave.noiseOffset = 1.5f;
    for (float t : {0.f, 1.25f, 7.5f}) {
        wave.Wave(t);
        for (size_t i = 0; i < base.size(); ++i) {
            const Vec3 v = base[i];
            const float y = v.y + std::sin(t * 2 + v.x + v.y + v.z) * 0.3f + Random::Perlin(v.x + 1.5f, v.y + std::sin(0.1f * t)) * 0.7f;
            ASSERT_NEAR(mesh->vertices[i].y, y, 1e-5f) << i << " at " << t;
            ASSERT_EQ(mesh->vertices[i].x, v.x);
            ASSERT_EQ(mesh->vertices[i].z, v.z);
        }
    }
    EXPECT_EQ(wave.baseVertices, base);   // read once, never from the waved mesh
}

TEST_F(WaveGenTest, NoAmplitudeOrAWaveSwitchedOffLeavesTheSurfaceAlone) {
    auto mesh = meshes::Quad({4, 4});
    const std::vector<Vec3> flat = mesh->vertices;
    WaveGen& wave = Water(mesh, [](WaveGen& w) {
        w.waveAmplitude = 0;
        w.scrollTexture = true;
        w.scrollSpeed = {0.5f, 0};
    });
    game().Frames(4);
    EXPECT_EQ(mesh->vertices, flat);
    EXPECT_GT(wave.material->textureOffset.x, 0);   // the scroll still runs

    wave.waveAmplitude = 0.2f;
    wave.waveEnabled = false;
    const Vec2 offset = wave.material->textureOffset;
    cameraObject->transform.SetPosition({3, 0, 0});
    game().Frames(5);
    EXPECT_EQ(mesh->vertices, flat);
    EXPECT_EQ(wave.material->textureOffset, offset);   // frozen too
    EXPECT_EQ(wave.lastCameraPosition, Vec3(3, 0, 0));   // followed even while frozen
}

TEST_F(WaveGenTest, TheTextureWrapsIntoItsPeriodAndHoldsStillUnderAMovingCamera) {
    WaveGen& wave = Water(meshes::Quad());
    wave.waveAmplitude = 0;
    wave.scrollTexture = true;
    wave.wrapSize = {1, 1};
    wave.followCamera = false;
    for (const auto& [from, to] : {std::pair{1.25f, 0.25f}, std::pair{-0.25f, 0.75f}}) {
        wave.material->textureOffset = {from, 0};
        wave.ScrollTexture(0, {0, 0, 0});
        EXPECT_FLOAT_EQ(wave.material->textureOffset.x, to) << from;
    }

    wave.followCamera = true;
    wave.wrapSize = {0, 0};
    wave.textureProperty = "_Ripples";
    wave.object().transform.SetLocalScale({2, 1, 4});
    wave.lastCameraPosition = {0, 0, 0};
    wave.ScrollTexture(0, {1, 5, 2});   // x over scale 2 leaves u, z over scale 4 leaves v
    EXPECT_EQ(wave.material->GetTextureOffset("_Ripples"), Vec2(-0.5f, -0.5f));
    EXPECT_EQ(wave.material->textureOffset, Vec2(0.75f, 0));   // the main texture is another property
}

class BackgroundObjectsTest : public GameTest {
protected:
    int Count(const char* name) {
        int n = 0;
        for (const Object* root : engine().world.Roots()) n += root->IsAlive() && root->name == name;
        return n;
    }
    void AddBackground(const char* name) { engine().world.Create(name).Add<BgStarManager>(); }
};

TEST_F(BackgroundObjectsTest, EachNamedBackgroundObjectLivesOnceAcrossSceneLoads) {
    RegisterGameContent(engine());
    engine().scenes.Register("Decorated", [this](World&) {
        AddBackground("Clouds");
        AddBackground("Comets");
    });
    for (int visit = 0; visit < 3; ++visit) {
        engine().scenes.Load("Decorated");
        game().Frames(2);
        EXPECT_EQ(Count("Clouds"), 1) << visit;
        EXPECT_EQ(Count("Comets"), 1) << visit;
    }
    engine().scenes.Load("IntroScene");
    game().Frames(2);
    engine().scenes.Load("IntroScene");
    game().Frames(2);
    EXPECT_EQ(Count("BgStars"), 1);   // the menus' stars, brought by every opening
    EXPECT_EQ(Count("Clouds"), 1);
    EXPECT_EQ(GlobalHelper::sharedObjects.size(), 3u);

    ASSERT_TRUE(BgStarManager::Instance);
    engine().world.Destroy(&BgStarManager::Instance->object());
    game().Frames(2);
    EXPECT_TRUE(BgStarManager::Instance);   // a surviving one takes the slot again
}

}  // namespace
}  // namespace ts::test
