#include "platform/store/store_format.h"
#include "store/seal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ts {
namespace {

using namespace std::string_literals;

TEST(StoreFormat, Fnv1a64MatchesThePublishedVectors) {
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
}

TEST(StoreFormat, TheFileReadsAsDocumented) {
    const StoreValues values = {{"COINS", 120}, {"Volume", 0.25f}, {"name", "a\tb\\"s}};
    const std::string body = "TAPSPHERE-STORE\t1\ni\tCOINS\t120\nf\tVolume\t0.25\ns\tname\ta\\tb\\\\\n";
    EXPECT_EQ(EncodeStore(values), Seal(body, 3));
    EXPECT_EQ(DecodeStore(Seal(body, 3)), values);
    EXPECT_EQ(DecodeStore(EncodeStore({})), StoreValues{});
}

TEST(StoreFormat, EscapingKeepsEveryByteAndLeavesNoTabOrNewline) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    const std::string escaped = EscapeStoreField(all);
    EXPECT_EQ(escaped.find('\t'), std::string::npos);
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(escaped.find('\0'), std::string::npos);
    EXPECT_EQ(UnescapeStoreField(escaped), all);
    EXPECT_EQ(EscapeStoreField("a\x01\x7f"), "a\\x01\\x7f");
    EXPECT_EQ(UnescapeStoreField("\\x4A\\x4a"), "JJ");
}

TEST(StoreFormat, BrokenEscapesAreRejected) {
    for (const char* bad : {"\\", "ab\\", "\\q", "\\x", "\\x4", "\\xg0", "\\x+1", "a\tb"})
        EXPECT_EQ(UnescapeStoreField(bad), std::nullopt) << bad;
}

// Defects with a right checksum: the record and header checks must catch them on their own.
TEST(StoreFormat, SealedButMalformedFilesAreRejected) {
    const std::string head = "TAPSPHERE-STORE\t1\n";
    const std::vector<std::pair<std::string, size_t>> cases = {
        {head + "i\tk\t1\ni\tk\t2\n", 2},          // a key twice
        {head + "i\tk\t1\n", 2},                   // count disagrees
        {head + "x\tk\t1\n", 1},                   // unknown type
        {head + "ii\tk\t1\n", 1},
        {head + "i\tk\t2147483648\n", 1},          // past INT_MAX
        {head + "i\tk\t12abc\n", 1},
        {head + "i\tk\t\n", 1},
        {head + "i\tk\t 1\n", 1},
        {head + "f\tk\t1,5\n", 1},                 // a comma is never a decimal point here
        {head + "i\tk\n", 1},                      // field missing
        {head + "s\tk\tv\textra\n", 1},
        {head + "s\tk\\q\tv\n", 1},                // broken escape in a key
        {head + "\n", 1},                          // blank line
        {"TAPSPHERE-STORE\t2\n", 0},               // a format this build does not know
        {"TAPSPHERE-STORE\n", 0},
        {"OTHER\t1\n", 0},
        {"", 0},
    };
    for (const auto& [body, count] : cases) EXPECT_EQ(DecodeStore(Seal(body, count)), std::nullopt) << body;
}

}  // namespace
}  // namespace ts
