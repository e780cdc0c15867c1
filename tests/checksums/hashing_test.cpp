// The keyed numbers every copy of the game must agree on, checked against libxxhash.
#include "build_settings/build_settings.h"
#include "checksums/hashing.h"
#include "support/xxhash_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#ifdef TS_HAVE_LIBXXHASH
#include <xxhash.h>
#endif

namespace ts {
namespace {

#ifdef TS_HAVE_LIBXXHASH
// The keyed hash, the check digits and the draw are compared with values worked out here through
// libxxhash, all from the seed of the default build settings. ReferenceHash supplies the expected
// hashes, ReferencePick builds a whole draw on it, and BytesHashingTo works backwards to inputs
// with a chosen hash. Those comparisons need libxxhash and give way to one skipped test without
// it. The last two tests check properties of the draw itself, so they run in either build.
uint32_t ReferenceHash(const std::string& text) {
    return XXH32(text.data(), text.size(), DefaultBuildSettings().hashSeed);
}

// The draw written out with a whole pool and libxxhash, for comparison with the game's.
std::vector<int> ReferencePick(int min, int max, int count, const std::string& key) {
    // Both ends count: -5 to 4 gives 10 entries. The range must not be empty.
    std::vector<int> pool(static_cast<size_t>(max - min + 1));
    std::iota(pool.begin(), pool.end(), min);
    std::vector<int> out;
    size_t remaining = pool.size();
    for (int j = 0; j < count; ++j, --remaining) {
        // The draw number is part of the hashed text, so each pick has its own hash. `remaining`
        // must not reach 0 here, so count may be at most the pool size.
        const size_t r = ReferenceHash(key + " mId " + std::to_string(j)) % remaining;
        out.push_back(pool[r]);
        // The last live entry fills the hole, so no value comes twice: from 0 to 4 with r = 1, 1
        // is taken, slot 1 becomes 4 and four entries remain.
        pool[r] = pool[remaining - 1];
    }
    return out;
}

// A 4-byte input whose XXH32 with this seed is `target`: XXH32 of one word can be undone step by step.
std::string BytesHashingTo(uint32_t target, uint32_t seed) {
    // Inverse modulo 2^32, for odd numbers only. An odd a is its own inverse modulo 8, so x starts
    // with 3 right bits and each round doubles them: 6, 12, 24, then past 32.
    const auto inverse = [](uint32_t a) {
        uint32_t x = a;
        for (int i = 0; i < 5; ++i) x *= 2 - a * x;
        return x;
    };
    const auto rotr = [](uint32_t x, int r) { return (x >> r) | (x << (32 - r)); };
    uint32_t h = target;
    h ^= h >> 16;
    h *= inverse(0xC2B2AE3Du);
    // Undoing a shift by 13 also needs the shift by 26; the next, 39, falls outside 32 bits. The
    // shift by 16 above undoes itself.
    h ^= (h >> 13) ^ (h >> 26);
    h *= inverse(0x85EBCA77u);
    h ^= (h >> 15) ^ (h >> 30);
    // The 4 is the input length, which XXH32 adds to its start value.
    const uint32_t word = (rotr(h * inverse(0x27D4EB2Fu), 17) - (seed + 0x165667B1u + 4)) * inverse(0xC2B2AE3Du);
    std::string bytes(4, '\0');
    // Lowest byte first, the order in which XXH32 reads a word.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(word >> (8 * i));
    return bytes;
}

TEST(Hashing, HashTextIsXxh32WithTheBuildSeed) {
    for (const std::string text : {"", "a", "world: 1, level 1, packId tapsphere-pack-1  BoxPosIds  mId 0"}) {
        EXPECT_EQ(HashText(text), ReferenceHash(text));
    }
}

TEST(Hashing, CheckDigitsAreTheFirstThreeDigitsOfTheSaltedHash) {
    const std::string salt = DefaultBuildSettings().recordSalt;
    ASSERT_EQ(salt.size(), 7u);
    int changed = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string record = std::to_string(i) + "," + std::to_string(i + 1) + ",0,";
        const std::string digits = CheckDigits(record);
        // The expected text is not padded; short hashes have their own test below.
        EXPECT_EQ(digits, std::to_string(ReferenceHash(record + salt)).substr(0, 3));
        EXPECT_EQ(digits, Hashing(DefaultBuildSettings()).CheckDigits(record));   // any copy agrees
        if (CheckDigits(record + "x") != digits) ++changed;
    }
    EXPECT_GE(changed, 190);   // a changed character changes the check digits in almost every case
}

TEST(Hashing, CheckDigitsOfShortHashesArePaddedToThreeCharacters) {
    BuildSettings settings;
    settings.recordSalt = "";
    const Hashing hashing(settings);
    // Short numbers get leading zeros, 7 becoming 007, and the largest 32-bit value is cut to 429.
    const struct {
        uint32_t hash;
        const char* digits;
    } cases[] = {{0, "000"}, {7, "007"}, {42, "042"}, {100, "100"}, {4294967295u, "429"}};
    for (const auto& c : cases) {
        const std::string text = BytesHashingTo(c.hash, settings.hashSeed);
        // Proves the backwards calculation first, so a mistake there is not taken for one in
        // CheckDigits.
        ASSERT_EQ(XXH32(text.data(), text.size(), settings.hashSeed), c.hash);
        EXPECT_EQ(hashing.CheckDigits(text), c.digits);
    }
}

TEST(Hashing, PickDistinctHashedFollowsTheKeyedDraw) {
    for (const std::string key : {"k", "world: 1, level 3, packId tapsphere-pack-1  BoxPosIds ", ""}) {
        EXPECT_EQ(PickDistinctHashed(0, 227, 114, key), ReferencePick(0, 227, 114, key));
        EXPECT_EQ(PickDistinctHashed(-5, 4, 6, key), ReferencePick(-5, 4, 6, key));
    }
}

TEST(Hashing, PickDistinctHashedOverAWideRangeMatchesTheWholePoolDraw) {
    // The range holds twice the limit less two values, and the picks must still match in order.
    const int max = static_cast<int>(detail::kDensePoolLimit) * 2;   // kept sparse inside the game
    EXPECT_EQ(PickDistinctHashed(3, max, 500, "wide"), ReferencePick(3, max, 500, "wide"));
}
#else
TEST(Hashing, MatchesLibxxhash) { GTEST_SKIP() << test::kNoLibxxhash; }
#endif

TEST(Hashing, PickDistinctHashedEdgeCases) {
    for (const std::string key : {"a", "b", "world: 2, level 9, packId x "}) {
        auto all = PickDistinctHashed(0, 9, 10, key);
        EXPECT_EQ(all, PickDistinctHashed(0, 9, 10, key));
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_EQ(PickDistinctHashed(5, 5, 1, key), std::vector<int>{5});
        EXPECT_TRUE(PickDistinctHashed(0, 9, 0, key).empty());
        EXPECT_TRUE(PickDistinctHashed(0, 9, -3, key).empty());
        EXPECT_TRUE(PickDistinctHashed(9, 0, 2, key).empty());   // an empty range
        EXPECT_EQ(PickDistinctHashed(0, 2, 7, key).size(), 3u);  // more than the range holds: capped
    }
    auto arcade = PickDistinctHashed(0, 255, 128, "0.1234567890 BoxPosIds ");
    std::sort(arcade.begin(), arcade.end());
    EXPECT_EQ(std::unique(arcade.begin(), arcade.end()), arcade.end());
    EXPECT_EQ(arcade.size(), 128u);
    EXPECT_GE(arcade.front(), 0);
    EXPECT_LE(arcade.back(), 255);
}

TEST(Hashing, PickDistinctDrawsWithTheGivenSource) {
    std::vector<int> asked;
    const auto first = [&](int n) {
        asked.push_back(n);
        return 0;
    };
    // Always the first pool entry: the last entry moves into its place each time.
    EXPECT_EQ(PickDistinct(10, 14, 4, first), (std::vector<int>{10, 14, 13, 12}));
    // The source is asked once per pick with the number of entries left, and answers with an index
    // below it.
    EXPECT_EQ(asked, (std::vector<int>{5, 4, 3, 2}));
    const auto last = [](int n) { return n - 1; };
    EXPECT_EQ(PickDistinct(0, 4, 5, last), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_TRUE(PickDistinct(0, 4, 0, last).empty());
}

}  // namespace
}  // namespace ts
