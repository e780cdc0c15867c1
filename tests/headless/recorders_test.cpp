// The headless audio recorder over a long run: memory bounded by its window, the latest events
// and the count of all of them kept.
#include "platform/headless/recorders.h"

#include <gtest/gtest.h>

#include <memory>

namespace ts {
namespace {

TEST(RecordingAudio, KeepsTheLatestWindowAndCountsEveryEvent) {
    RecordingAudio audio;
    double now = 0;
    audio.clock = [&] { return now; };
    auto click = std::make_shared<AudioClip>();
    click->name = "Click";
    constexpr int kEvents = 200000;   // an hour of play's worth of clicks and collects
    size_t largest = 0;
    for (int i = 0; i < kEvents; ++i) {
        now = i;
        audio.OneShot(1, click, 1.f, false);
        largest = std::max(largest, audio.Events().size());
    }
    EXPECT_EQ(audio.Total(), static_cast<uint64_t>(kEvents));
    EXPECT_LE(largest, 2 * RecordingAudio::kWindow);
    ASSERT_GE(audio.Events().size(), RecordingAudio::kWindow);
    EXPECT_EQ(audio.Events().back().time, kEvents - 1);   // the newest is there, in order
    const auto& events = audio.Events();
    for (size_t i = 1; i < events.size(); ++i) ASSERT_EQ(events[i].time, events[i - 1].time + 1);
    EXPECT_EQ(audio.OneShots("Click").size(), events.size());
}

TEST(RecordingAudio, ATestsShortRecordKeepsEveryEvent) {
    RecordingAudio audio;
    audio.Play(2, nullptr, true, 0.5f, false);
    audio.SetMute(2, true);
    audio.Stop(2);
    ASSERT_EQ(audio.Events().size(), 3u);
    EXPECT_EQ(audio.Events()[1].kind, RecordingAudio::Kind::Mute);
    audio.Clear();
    EXPECT_TRUE(audio.Events().empty());
    EXPECT_EQ(audio.Total(), 3u);
}

}  // namespace
}  // namespace ts
