// XxHash32 must give the published XXH32 for any seed: libxxhash is the independent reference.
#include "build_settings/build_settings.h"
#include "checksums/xx_hash32.h"
#include "support/xxhash_reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#ifdef TS_HAVE_LIBXXHASH
#include <xxhash.h>

namespace ts {
namespace {

// The hash is compared with libxxhash over short and long inputs, several seeds and both forms of
// call, by pointer and length or by text. RandomBytes fills the inputs from a fixed generator
// seed, so a failure comes back with the same bytes on the next run. Without libxxhash a single
// skipped test stands in.
std::vector<unsigned char> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<unsigned char> bytes(size);
    for (auto& b : bytes) b = static_cast<unsigned char>(gen());
    return bytes;
}

const uint32_t kSeeds[] = {0u, 1u, 0x9E3779B1u, 0xFFFFFFFFu, DefaultBuildSettings().hashSeed};

TEST(XxHash32, MatchesLibxxhashForEveryLengthUpTo256) {
    // Three spare bytes let the longest input, 256, also start at offset 3.
    const auto bytes = RandomBytes(256 + 3, 7);
    for (uint32_t seed : kSeeds) {
        const XxHash32 hash(seed);
        for (size_t len = 0; len <= 256; ++len) {
            for (size_t offset = 0; offset < 4; offset += 3) {   // aligned and unaligned starts
                ASSERT_EQ(hash.Hash(bytes.data() + offset, len), XXH32(bytes.data() + offset, len, seed))
                    << "seed " << seed << " length " << len << " offset " << offset;
            }
        }
    }
}

TEST(XxHash32, MatchesLibxxhashOnOneMebibyte) {
    const auto bytes = RandomBytes(1 << 20, 11);
    for (uint32_t seed : kSeeds) {
        EXPECT_EQ(XxHash32(seed).Hash(bytes.data(), bytes.size()), XXH32(bytes.data(), bytes.size(), seed));
    }
}

TEST(XxHash32, TextIsHashedAsItsUtf8Bytes) {
    // The last letter takes two bytes in UTF-8, so the byte count exceeds the character count.
    const std::string text = "world: 1, level 3, packId π ";
    const XxHash32 hash(DefaultBuildSettings().hashSeed);
    EXPECT_EQ(hash.Hash(text), XXH32(text.data(), text.size(), hash.Seed()));
    // A default string_view has a null pointer and length 0, so nothing may be read through it.
    EXPECT_EQ(hash.Hash(std::string_view()), XXH32("", 0, hash.Seed()));
}

}  // namespace
}  // namespace ts
#else
TEST(XxHash32, MatchesLibxxhash) { GTEST_SKIP() << ts::test::kNoLibxxhash; }
#endif
