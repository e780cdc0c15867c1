// The score keeper's records and the sound manager's limits, shared volumes and settings.
#include "play_fixture.h"

#include "platform/headless/recorders.h"
#include "platform/store/key_value_store.h"
#include "services/persisted_keys.h"

namespace ts::test {
namespace {

class ScoreTest : public PlayTest {
protected:
    int Best() { return game().prefs().GetInt(keys::kHighScore.name, -1); }
};

TEST_F(ScoreTest, ANewBestIsSavedPointByPoint) {
    game().prefs().SetInt(keys::kHighScore.name, 12);
    LoadPlay(1, 1);
    std::vector<int> written;
    ScoreManager::onBestChanged = [&](int best) { written.push_back(best); };
    score().ResetCounters();
    for (int i = 0; i < 15; ++i) score().AddScore(1);
    EXPECT_EQ(written, (std::vector<int>{13, 14, 15}));
    EXPECT_EQ(Best(), 15);
    EXPECT_EQ(score().bestAtStart, 12);
    // It is handed to the writer at once, not at the end of the attempt.
    game().WaitForSaves();
    KeyValueStore reread(game().files(), game().prefs().Path());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetInt(keys::kHighScore.name, -1), 15);
}

TEST_F(ScoreTest, TheBestSinceStartIsKeptPerRunOfTheApp) {
    LoadPlay(1, 1);
    score().ResetCounters();
    score().AddScore(1);
    EXPECT_EQ(Best(), 1);   // the first dot ever writes the first record
    for (int i = 0; i < 6; ++i) score().AddScore(1);
    score().ResetCounters();
    EXPECT_EQ(score().launchBestAtStart, 7);
    for (int i = 0; i < 5; ++i) score().AddScore(1);
    EXPECT_EQ(score().launchBest, 7);
    EXPECT_EQ(score().bestAtStart, 7);
}

class SoundTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        if (setting != 0) game().prefs().SetInt(keys::kSound.name, setting);   // saved by an earlier run
        LoadPlay(1, 1);
    }
    int setting = 0;
    std::vector<RecordingAudio::Event> Shots(const char* clip) { return game().audio().OneShots(clip); }
};

TEST_F(SoundTest, TwelveCopiesOfASoundPlayAtOnceAndCrashesIgnoreTheLimit) {
    SoundManager& s = sound();
    for (int i = 0; i < 13; ++i) s.PlaySound(s.collectSound, false, true, 1);
    s.PlaySound(s.crashSound, true, true, 1);
    const auto collects = Shots("Collect");
    ASSERT_EQ(collects.size(), 12u);
    EXPECT_FLOAT_EQ(collects[0].volume, 1);
    EXPECT_FLOAT_EQ(collects[1].volume, 0.5f);   // shared: each copy quieter
    EXPECT_FLOAT_EQ(collects[11].volume, 1.f / 12);
    EXPECT_EQ(Shots("Crash").size(), 1u);
    // The count frees up at 0.7 of the clip's length.
    game().Seconds(0.7f * s.collectSound.clip->Length() + 0.05f);
    EXPECT_EQ(s.collectSound.simultaneousPlayCount, 0);
    s.PlaySound(s.collectSound, false, true, 1);
    EXPECT_FLOAT_EQ(Shots("Collect").back().volume, 1);
}

class MusicOffTest : public SoundTest {
protected:
    MusicOffTest() { setting = -1; }
};

TEST_F(MusicOffTest, EffectsPlayButNoTrackEverStarts) {
    EXPECT_EQ(sound().soundSetting, -1);
    EXPECT_FALSE(sound().IsMusicPlaying());   // no menu track at scene start
    StartAttempt();
    WaitUntilBuilt();
    Tap();
    EXPECT_FALSE(sound().IsMusicPlaying());
    EXPECT_EQ(Shots("Tap").size(), 1u);       // the first tap reverses too, with its sound
}

TEST_F(SoundTest, TheSettingIsSavedAndMutesOnlyWhenAllSoundIsOff) {
    sound().SetSoundSetting(-1);
    EXPECT_EQ(game().prefs().GetInt(keys::kSound.name, 99), -1);
    EXPECT_FALSE(sound().effectsSource->Mute());
}

TEST_F(SoundTest, AllSoundOffMutesBothSourcesAndPlaysNothing) {
    sound().SetSoundSetting(1);
    EXPECT_TRUE(sound().effectsSource->Mute());
    EXPECT_TRUE(sound().musicSource->Mute());
    sound().PlaySound(sound().collectSound, false, true, 1);
    EXPECT_TRUE(Shots("Collect").empty());
    sound().SetSoundSetting(0);
    EXPECT_FALSE(sound().musicSource->Mute());
}

TEST_F(SoundTest, ThePlayTrackStartsWithTheFirstTapAndStopsAtTheEnd) {
    EXPECT_EQ(sound().musicSource->clip, sound().menuMusic.clip);   // the home panel's track
    StartAttempt();
    WaitUntilBuilt();
    Tap();
    ASSERT_TRUE(sound().IsMusicPlaying());
    EXPECT_EQ(sound().musicSource->clip, sound().gameMusic.clip);
    play().FailAttempt();
    EXPECT_FALSE(sound().IsMusicPlaying());
}

}  // namespace
}  // namespace ts::test
