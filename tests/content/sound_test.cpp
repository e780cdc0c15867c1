// Sound and music of the game as the recorder hears them: the sound button's cycle, the limit of
// copies of one effect and their shared volume, and the settings that silence music or all sound.
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/sound_manager.h"
#include "support/main_scene_fixture.h"
#include "platform/headless/recorders.h"
#include "platform/store/key_value_store.h"
#include "services/persisted_keys.h"

namespace ts::test {

namespace {

using Kind = RecordingAudio::Kind;

class SoundTest : public MainSceneTest {
protected:
    void BeforeStart() override {
        if (savedSetting != 0) engine().prefs().SetInt(keys::kSound.name, savedSetting);
    }
    size_t Count(Kind kind, const std::string& clip = {}) {
        size_t n = 0;
        for (const auto& e : game().audio().Events())
            if (e.kind == kind && (clip.empty() || e.clip == clip)) ++n;
        return n;
    }
    SoundManager& sound() { return *SoundManager::Instance; }
    int savedSetting = 0;
};

TEST_F(SoundTest, TheSoundButtonStepsThroughItsThreeSettings) {
    EXPECT_TRUE(sound().IsMusicPlaying());   // the home panel starts the menu track
    ASSERT_TRUE(Click("HomeSettings"));
    game().Seconds(0.6f);
    Object* icon = Find("SoundButton")->object().FindChild("Image");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Get<Image>()->sprite->name, "Btn_SoundOn");
    struct Step { int setting; const char* sprite; size_t clicks; bool music; };
    const Step steps[] = {{-1, "Btn_MusicOff", 1, false}, {1, "Btn_SoundOff", 0, false}, {0, "Btn_SoundOn", 1, true}};
    for (const Step& s : steps) {
        game().audio().Clear();
        ASSERT_TRUE(Click("SoundButton"));
        EXPECT_EQ(sound().soundSetting, s.setting);
        EXPECT_EQ(engine().prefs().GetInt(keys::kSound.name), s.setting);
        EXPECT_EQ(icon->Get<Image>()->sprite->name, s.sprite);
        EXPECT_EQ(game().audio().OneShots("Click").size(), s.clicks) << s.setting;
        EXPECT_EQ(sound().IsMusicPlaying(), s.music) << s.setting;
        EXPECT_EQ(sound().effectsSource->Mute(), s.setting == 1);
    }
    EXPECT_EQ(Count(Kind::Play, "MenuMusic"), 1u);   // back on: the menu track again
}

TEST_F(SoundTest, CopiesOfOneSoundAreLimitedAndShareTheirVolume) {
    game().audio().Clear();
    for (int i = 0; i < 13; ++i) sound().PlaySound(sound().collectSound, false, true, 1);
    sound().PlaySound(sound().crashSound, true, true, 1);
    const auto collects = game().audio().OneShots("Collect");
    ASSERT_EQ(collects.size(), 12u);   // the thirteenth is dropped
    for (size_t i = 0; i < collects.size(); ++i) EXPECT_FLOAT_EQ(collects[i].volume, 1.f / static_cast<float>(i + 1));
    EXPECT_EQ(game().audio().OneShots("Crash").size(), 1u);   // past the limit of others, it still plays

    // The count frees up 0.7 of a clip length later.
    game().Seconds(0.7f * sound().collectSound.clip->Length() + 0.05f);
    sound().PlaySound(sound().collectSound, false, true, 1);
    EXPECT_EQ(game().audio().OneShots("Collect").size(), 13u);
    EXPECT_FLOAT_EQ(game().audio().OneShots("Collect").back().volume, 1);
}

TEST_F(SoundTest, ThePlayTrackStartsWithEveryAttemptAndStopsAtItsEnd) {
    game().audio().Clear();
    StartAttemptAndTap();
    EXPECT_EQ(Count(Kind::Play, "GameMusic"), 1u);
    EXPECT_EQ(Count(Kind::OneShot, "Tap"), 1u);   // the first tap also turns the stick round
    CrashWithScore(1);
    EXPECT_EQ(Count(Kind::OneShot, "Crash"), 1u);
    RunUntil([&] { return PanelShown(4); }, 3);
    EXPECT_GE(Count(Kind::Stop), 1u);
    EXPECT_EQ(Count(Kind::Play, "MenuMusic"), 1u);   // the result panel brings the menu track back
}

// The recorder needs a clip's name, not its samples: a run without an audio device makes none.
TEST_F(SoundTest, AHeadlessRunRecordsItsSoundsWithoutMakingThem) {
    StartAttemptAndTap();
    CrashWithScore(1);
    EXPECT_GE(Count(Kind::Play, "MenuMusic") + Count(Kind::Play, "GameMusic"), 1u);
    EXPECT_GE(Count(Kind::OneShot, "Crash"), 1u);
    for (Sound* s : {&sound().tapSound, &sound().collectSound, &sound().crashSound, &sound().successSound,
                     &sound().clickSound, &sound().refusalSound, &sound().menuMusic, &sound().gameMusic}) {
        ASSERT_TRUE(s->clip);
        EXPECT_FALSE(s->clip->Made()) << s->clip->name;
        EXPECT_GT(s->clip->Length(), 0.f) << s->clip->name;
    }
}

class MusicOffTest : public SoundTest {
protected:
    void SetUp() override {
        savedSetting = -1;
        SoundTest::SetUp();
    }
};

TEST_F(MusicOffTest, EffectsPlayButNoTrackEverStarts) {
    StartAttemptAndTap();
    CrashWithScore(1);
    RunUntil([&] { return PanelShown(4); }, 3);
    EXPECT_EQ(Count(Kind::Play), 0u);
    EXPECT_EQ(Count(Kind::OneShot, "Tap"), 1u);
    EXPECT_EQ(Count(Kind::OneShot, "Crash"), 1u);
}

class AllSoundOffTest : public SoundTest {
protected:
    void SetUp() override {
        savedSetting = 1;
        SoundTest::SetUp();
    }
};

TEST_F(AllSoundOffTest, BothSourcesAreMutedAndNothingPlays) {
    EXPECT_TRUE(sound().effectsSource->Mute());
    EXPECT_TRUE(sound().musicSource->Mute());
    game().audio().Clear();
    StartAttemptAndTap();
    CrashWithScore(1);
    EXPECT_EQ(Count(Kind::OneShot), 0u);
}

}  // namespace
}  // namespace ts::test
