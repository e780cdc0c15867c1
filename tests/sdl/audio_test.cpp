// Sound through SDL2_mixer on SDL's dummy driver: overlapping one-shots at their own volumes, a
// looping source that pauses, resumes and stops, mute, focus pauses, and silence without a device.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>

namespace ts::test {
namespace {

// Builds a mono-length buffer of seconds times rate samples, truncated: 0.05 s at 22050 gives
// 1102. The sine peaks at 0.5 and advances 0.1 radian per sample, about 351 Hz at the default
// rate.
std::shared_ptr<AudioClip> Tone(float seconds, int rate = 22050) {
    auto c = std::make_shared<AudioClip>();
    c->name = "tone";
    c->sampleRate = rate;
    c->samples.resize(static_cast<size_t>(seconds * static_cast<float>(rate)));
    for (size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.1f);
    return c;
}

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when audio is opened, so it has to be set before SdlAudio is
        // constructed.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio = std::make_unique<SdlAudio>();
        if (!audio->Enabled()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    }
    void TearDown() override { audio.reset(); }
    std::unique_ptr<SdlAudio> audio;
};

TEST_F(Audio, OneShotsOverlapEachAtItsOwnVolume) {
    auto clip = Tone(2);
    audio->OneShot(1, clip, 1.0f, false);
    const int first = audio->LastOneShotChannel();
    audio->OneShot(1, clip, 0.25f, false);
    const int second = audio->LastOneShotChannel();
    // Channels below kSourceChannels belong to sources and one-shots get those from it upward, so
    // a one-shot cannot take the channel of looping music.
    ASSERT_GE(first, SdlAudio::kSourceChannels);
    ASSERT_GE(second, SdlAudio::kSourceChannels);
    EXPECT_NE(first, second);
    EXPECT_EQ(audio->PlayingChannels(), 2);
    EXPECT_EQ(audio->ChannelVolume(first), MIX_MAX_VOLUME);
    // SDL_mixer volumes run from 0 to MIX_MAX_VOLUME, 128, so 0.25 becomes 32.
    EXPECT_EQ(audio->ChannelVolume(second), 32);
}

TEST_F(Audio, AShortClipEndsByItself) {
    audio->OneShot(1, Tone(0.05f), 1, false);
    EXPECT_EQ(audio->PlayingChannels(), 1);
    // Polls every 10 ms, up to 100 times, and stops as soon as the channel is free, so the usual
    // run takes far less than the limit.
    for (int i = 0; i < 100 && audio->PlayingChannels() > 0; ++i) SDL_Delay(10);
    EXPECT_EQ(audio->PlayingChannels(), 0) << "a 50 ms clip played for over a second";
}

TEST_F(Audio, MusicLoopsPausesResumesAndStops) {
    auto music = Tone(0.05f);
    audio->Play(5, music, true, 0.5f, false);
    const int ch = audio->ChannelOf(5);
    ASSERT_GE(ch, 0);
    ASSERT_LT(ch, SdlAudio::kSourceChannels);
    EXPECT_EQ(audio->ChannelVolume(ch), 64);
    // Four times the clip's length: without looping it would have ended by now.
    SDL_Delay(200);
    EXPECT_EQ(audio->PlayingChannels(), 1) << "a looped 50 ms clip is still playing after 200 ms";
    audio->Pause(5);
    EXPECT_TRUE(audio->ChannelPaused(ch));
    audio->Resume(5);
    EXPECT_FALSE(audio->ChannelPaused(ch));
    audio->Stop(5);
    EXPECT_EQ(audio->PlayingChannels(), 0);
    // Stopping also gives up the source's channel, and -1 means it holds none; after Pause the
    // channel is still the source's.
    EXPECT_EQ(audio->ChannelOf(5), -1);
}

TEST_F(Audio, TwoSourcesPlayOnTheirOwnChannels) {
    auto clip = Tone(1);
    audio->Play(1, clip, true, 1, false);
    audio->Play(2, clip, true, 1, false);
    EXPECT_NE(audio->ChannelOf(1), audio->ChannelOf(2));
    audio->Play(1, clip, false, 1, false);   // playing again restarts on the same channel
    EXPECT_EQ(audio->PlayingChannels(), 2);
}

TEST_F(Audio, MuteSilencesASourceAndItsOneShotsAndUnmuteRestores) {
    auto clip = Tone(2);
    audio->Play(3, clip, true, 0.5f, false);
    audio->OneShot(3, clip, 1, false);
    const int music = audio->ChannelOf(3), shot = audio->LastOneShotChannel();
    audio->SetMute(3, true);
    EXPECT_EQ(audio->ChannelVolume(music), 0);
    EXPECT_EQ(audio->ChannelVolume(shot), 0);
    // The last argument tells OneShot that the source is muted; the count stays at the two
    // channels already playing.
    audio->OneShot(3, clip, 1, true);
    EXPECT_EQ(audio->PlayingChannels(), 2) << "a muted source starts no new one-shot";
    audio->SetMute(3, false);
    // Mute leaves the stored volumes alone, so each channel returns to its own: 0.5 gives 64 for
    // the loop and 1 gives 128 for the one-shot.
    EXPECT_EQ(audio->ChannelVolume(music), 64);
    EXPECT_EQ(audio->ChannelVolume(shot), MIX_MAX_VOLUME);
    audio->SetVolume(3, 1);
    EXPECT_EQ(audio->ChannelVolume(music), MIX_MAX_VOLUME);
}

TEST_F(Audio, FocusPauseKeepsWhatTheGamePausedPaused) {
    auto clip = Tone(2);
    audio->Play(1, clip, true, 1, false);
    audio->Play(2, clip, true, 1, false);
    // Source 2 is paused by the game before the focus goes, so ResumeAll may restart source 1
    // only.
    audio->Pause(2);
    audio->PauseAll();
    EXPECT_TRUE(audio->ChannelPaused(audio->ChannelOf(1)));
    audio->ResumeAll();
    EXPECT_FALSE(audio->ChannelPaused(audio->ChannelOf(1)));
    EXPECT_TRUE(audio->ChannelPaused(audio->ChannelOf(2)));
    // The other order: the focus goes, then the game pauses the music (its pause card opens).
    audio->PauseAll();
    // Source 1 is already silent from PauseAll, yet this call must still be remembered as the
    // game's own pause, or ResumeAll would start the music behind the pause card.
    audio->Pause(1);
    audio->ResumeAll();
    EXPECT_TRUE(audio->ChannelPaused(audio->ChannelOf(1)));
}

TEST(AudioWithoutDevice, StaysQuietAndAcceptsEveryCall) {
    // SDL knows no driver by this name, so opening the device fails and Enabled stays false.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudio audio;
    EXPECT_FALSE(audio.Enabled());
    auto clip = Tone(0.1f);
    audio.OneShot(1, clip, 1, false);
    audio.Play(2, clip, true, 1, false);
    audio.Pause(2);
    audio.Resume(2);
    audio.SetMute(2, true);
    audio.SetVolume(2, 0.5f);
    audio.Stop(2);
    audio.PauseAll();
    audio.ResumeAll();
    EXPECT_EQ(audio.PlayingChannels(), 0);
    // The environment is shared by the whole process, so the dummy driver is put back for tests
    // that run later.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace ts::test
