// Md5Hex against the test suite published with RFC 1321 (the web build runs the same suite).
#include "checksums/md5_hex.h"
#include "checksums/md5_suite.h"

#include <gtest/gtest.h>

namespace ts {
namespace {

TEST(Md5Hex, MatchesTheRfc1321Suite) {
    for (const auto& c : kSuite) EXPECT_EQ(Md5Hex(c.text), c.digest) << '"' << c.text << '"';
}

TEST(Md5Hex, FixedBufferFormMatchesTheRfc1321Suite) {
    Md5HexBuffer out;
    out.fill('x');
    for (const auto& c : kSuite) {
        const std::string_view hex = Md5Hex(c.text, out);
        EXPECT_EQ(hex, c.digest) << '"' << c.text << '"';
        EXPECT_EQ(hex.data(), out.data());     // the digits live in the caller's buffer
        EXPECT_STREQ(out.data(), c.digest);    // and are terminated there
    }
}

TEST(Md5Hex, OneHasherGivesTheSameDigestsWhenReused) {
    Md5Hasher hasher;
    Md5HexBuffer out;
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : kSuite) {
            EXPECT_EQ(hasher.Hex(c.text), c.digest);
            EXPECT_EQ(hasher.Hex(c.text, out), c.digest);
        }
    }
}

TEST(Md5Hex, HashesEmbeddedZeroBytes) {   // the level file is mostly zero bytes
    EXPECT_EQ(Md5Hex(std::string_view("\0", 1)), "93b885adfe0da089cdf634904fd59f71");
}

}  // namespace
}  // namespace ts
