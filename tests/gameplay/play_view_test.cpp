// What the play view shows of the play: a crash bursts in the wall's and the stick's colours from
// a bounded pool, shakes the camera (not with reduced motion) and flashes; the high-contrast
// setting re-colours the cells and turns the dots into diamonds; a point pulses the score.
#include "play_fixture.h"

#include "build_settings/palette.h"
#include "content/crash_feedback.h"
#include "services/persisted_keys.h"
#include "services/view_settings.h"

#include <algorithm>

namespace ts::test {
namespace {

class PlayViewTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        LoadPlay(1, 1);
    }
    void RunThenCrash() {
        StartAttempt();
        WaitUntilBuilt();
        Tap();
        game().Seconds(0.3f);
        play().FailAttempt();
    }
    Object& Camera() { return play().sceneCamera->object(); }
    CrashFeedback* Explosion() {
        CrashFeedback* found = nullptr;
        engine().world.Each<CrashFeedback>([&](CrashFeedback& c) { found = &c; });
        return found;
    }
    Image& Flash() { return *engine().world.Find(kCrashFlashName)->GetInChildren<Image>(true); }
    // The farthest the camera strays from its rest over some frames after a crash.
    float CameraStray(int frames) {
        const Vec3 rest = Camera().transform.LocalPosition();
        float most = 0;
        for (int i = 0; i < frames; ++i) {
            game().Frame();
            most = std::max(most, glm::distance(Camera().transform.LocalPosition(), rest));
        }
        return most;
    }
};

TEST_F(PlayViewTest, ACrashBurstsInTheWallsAndSticksColoursAtTheStick) {
    RunThenCrash();
    const Vec3 at = play().stick->transform.Position();
    const Color body = play().stick->GetInChildren<MeshRenderer>(true)->material->color;
    game().Frames(2);
    CrashFeedback* boom = Explosion();
    ASSERT_NE(boom, nullptr);
    ASSERT_TRUE(boom->wallBits && boom->stickBits);
    EXPECT_EQ(boom->wallBits->startColor, Color::Hex(palette::kStandard.worlds[1].wall));
    EXPECT_EQ(boom->stickBits->startColor, body.WithAlpha(1));
    for (ParticleSystem* bits : {boom->wallBits.get(), boom->stickBits.get()}) {
        ASSERT_GT(bits->AliveCount(), 0u);
        for (const auto& p : bits->Particles()) EXPECT_LT(glm::distance(p.position, at), 3.f);   // at the stick, not in the ball
    }
}

// The bursts' particles live in storage made once: bursting again and again, frame after frame,
// never holds more than the system's bound and never moves the storage.
TEST_F(PlayViewTest, CrashParticlesComeFromABoundedPool) {
    RunThenCrash();
    game().Frame();
    CrashFeedback* boom = Explosion();
    ASSERT_NE(boom, nullptr);
    for (ParticleSystem* bits : {boom->wallBits.get(), boom->stickBits.get()}) {
        const size_t bound = static_cast<size_t>(bits->maxParticles);
        EXPECT_LE(bound, 64u);
        const auto* storage = bits->Particles().data();
        for (int i = 0; i < 20; ++i) {
            bits->Play();
            game().Frames(3);
            EXPECT_LE(bits->AliveCount(), bound);
            EXPECT_EQ(bits->Particles().data(), storage);
        }
    }
}

TEST_F(PlayViewTest, TheCameraShakesAndComesBackButNotWithReducedMotion) {
    RunThenCrash();
    const Vec3 rest = Camera().transform.LocalPosition();
    EXPECT_GT(CameraStray(12), 0.05f);
    game().Seconds(1);
    EXPECT_NEAR(glm::distance(Camera().transform.LocalPosition(), rest), 0, 1e-5f);
    RunThenCrash();
    game().Frame();
    const float bright = Flash().color.a;
    game().Seconds(1);

    ViewSettings::SetReducedMotion(game().prefs(), true);
    RunThenCrash();
    game().Frame();
    EXPECT_LT(Flash().color.a, bright);     // a faint flash
    EXPECT_GT(Flash().color.a, 0.f);
    EXPECT_FLOAT_EQ(CameraStray(40), 0.f);
}

TEST_F(PlayViewTest, AShakeCutShortStillPutsTheCameraBack) {
    RunThenCrash();
    const Vec3 rest = Camera().transform.LocalPosition();
    game().Frames(4);
    ASSERT_GT(glm::distance(Camera().transform.LocalPosition(), rest), 0.f);
    engine().world.Destroy(&Explosion()->object());
    game().Frame();
    EXPECT_NEAR(glm::distance(Camera().transform.LocalPosition(), rest), 0, 1e-5f);
}

TEST_F(PlayViewTest, HighContrastRecoloursTheCellsAndShapesTheDots) {
    StartAttempt();
    WaitUntilBuilt();
    BlockManager& cell = *play().cells[0];
    const MeshRenderer& dot = *cell.dotPart->GetInChildren<MeshRenderer>(true);
    const size_t roundVertices = dot.mesh->vertices.size();
    const uint32_t version = dot.mesh->version;
    EXPECT_EQ(play().wallMaterials[1]->color, Color::Hex(palette::kStandard.worlds[1].wall));

    ViewSettings::SetHighContrast(game().prefs(), true);
    game().Frame();
    EXPECT_EQ(play().wallMaterials[1]->color, Color::Hex(palette::kHighContrast.worlds[1].wall));
    EXPECT_EQ(dot.material->color, Color::Hex(palette::kHighContrast.worlds[1].dot));
    EXPECT_LT(dot.mesh->vertices.size(), roundVertices);   // a diamond's few corners
    EXPECT_NE(dot.mesh->version, version);                 // and the renderer uploads it anew

    game().prefs().SetInt(keys::kHighContrast.name, 7);   // an edited store: only 1 turns it on
    game().Frame();
    EXPECT_EQ(play().wallMaterials[1]->color, Color::Hex(palette::kStandard.worlds[1].wall));
    EXPECT_EQ(dot.mesh->vertices.size(), roundVertices);
}

TEST_F(PlayViewTest, APointPulsesTheScore) {
    Text& label = engine().world.Create("Remaining").Add<Text>();
    play().remainingLabel = &label;
    StartAttempt();
    WaitUntilBuilt();
    EXPECT_FLOAT_EQ(label.object().transform.LocalScale().x, 1);   // a reset to 0 is no point
    score().AddScore(1);
    EXPECT_GT(label.object().transform.LocalScale().x, 1.1f);
    game().Seconds(0.4f);
    EXPECT_FLOAT_EQ(label.object().transform.LocalScale().x, 1);
}

}  // namespace
}  // namespace ts::test
