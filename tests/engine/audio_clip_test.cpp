// Clips made on demand: their length is known before, and their samples are made once, however
// many threads ask at the same time.
#include "platform/engine/audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ts {
namespace {

TEST(AudioClip, AClipMadeOnDemandIsMadeOnceAndKeepsTheLengthItTold) {
    std::atomic<int> makes{0};
    const auto clip = AudioClip::OnDemand("Beep", 1000, 500, [&] {
        ++makes;
        return std::vector<float>(480, 0.25f);   // a maker a little short is padded to the told length
    });
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
    EXPECT_FALSE(clip->Made());
    EXPECT_EQ(makes.load(), 0);

    std::vector<std::thread> askers;
    std::vector<const std::vector<float>*> seen(4);
    for (size_t i = 0; i < seen.size(); ++i) askers.emplace_back([&, i] { seen[i] = &clip->Samples(); });
    for (auto& t : askers) t.join();
    EXPECT_EQ(makes.load(), 1);
    EXPECT_TRUE(clip->Made());
    for (const auto* s : seen) EXPECT_EQ(s, &clip->samples);
    ASSERT_EQ(clip->samples.size(), 500u);
    EXPECT_FLOAT_EQ(clip->samples[0], 0.25f);
    EXPECT_FLOAT_EQ(clip->samples[499], 0.f);
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
}

TEST(AudioClip, AClipWithItsSamplesGivenIsMadeAlready) {
    AudioClip c;
    c.sampleRate = 100;
    c.samples.assign(50, 0.1f);
    EXPECT_TRUE(c.Made());
    EXPECT_EQ(&c.Samples(), &c.samples);
    EXPECT_FLOAT_EQ(c.Length(), 0.5f);
}

}  // namespace
}  // namespace ts
