// Md5Hex against the test suite published with RFC 1321.
#include "checksums/md5_hex.h"

#include <gtest/gtest.h>

namespace ts {
namespace {

struct Rfc1321Case {
    const char* text;
    const char* digest;
};

constexpr Rfc1321Case kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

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
