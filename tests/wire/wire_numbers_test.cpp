// Numbers and endpoint texts on the wire: "." always, whatever the process's locale.
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/wire_keys.h"
#include "twoplayer/wire/wire_numbers.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstring>
#include <cmath>
#include <fstream>
#include <limits>
#include <locale>

namespace ts {
namespace {

// Compares the number and endpoint functions with exact strings. F5 and General give the appending
// formatters an empty string per call, so a result holds one number only. Chosen values fix the
// edge rules, and a sweep compares General with std::to_chars, which ignores locales. The locale
// test changes process-wide state and has to put it back for the tests that follow; the key tests
// load small files from a temporary directory.
std::string F5(double v) {
    std::string out;
    AppendF5(out, v);
    return out;
}

std::string General(float v) {
    std::string out;
    AppendGeneral(out, v);
    return out;
}

TEST(WireNumbers, FixedFiveDecimalsAndShortestGeneralForm) {
    EXPECT_EQ(F5(0), "0.00000");
    // Rounds to zero and must also lose its minus sign.
    EXPECT_EQ(F5(-0.000001), "0.00000");
    EXPECT_EQ(F5(2.5), "2.50000");
    EXPECT_EQ(F5(-1.234567), "-1.23457");
    EXPECT_EQ(F5(std::nan("")), "0.00000");
    // Magnitudes are capped at 1e12, which bounds the length of the text; NaN is written as zero.
    EXPECT_EQ(F5(1e300), "1000000000000.00000");
    EXPECT_EQ(General(0.1f), "0.1");
    EXPECT_EQ(General(2.f), "2");
    EXPECT_EQ(General(-0.f), "0");
    EXPECT_EQ(General(1234567.f), "1234567");
    // Eight digits do not fit in seven significant ones, so the value is rounded and takes an
    // exponent.
    EXPECT_EQ(General(12345678.f), "1.234568e+07");
    EXPECT_EQ(General(0.00001f), "1e-05");
    // Infinity becomes zero, while a finite value that is too large is capped, as in the next
    // line.
    EXPECT_EQ(General(std::numeric_limits<float>::infinity()), "0");
    EXPECT_EQ(General(3e15f), "1e+12");
}

// The general form must be exactly printf's %.7g over the whole float range; sweep bit patterns
// (with the exact library path as the reference) rather than trusting a handful of values.
TEST(WireNumbers, GeneralFormEqualsSevenDigitPrintfAcrossTheFloatRange) {
    uint32_t bits = 1;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps at 32 bits, and the fixed start value makes each run test the
        // same patterns.
        bits = bits * 1664525u + 1013904223u;
        float v;
        std::memcpy(&v, &bits, sizeof v);
        // General departs from printf on purpose for these values, writing zero or the cap.
        if (!std::isfinite(v) || std::fabs(v) > 1e12f) continue;
        char reference[32];
        // to_chars adds no terminating null, so the string is built from the two pointers.
        const auto end = std::to_chars(reference, reference + sizeof reference, v, std::chars_format::general, 7).ptr;
        std::string expected(reference, end);
        if (expected == "-0") expected = "0";
        ASSERT_EQ(General(v), expected) << "bits " << bits;
    }
    // Ties and form changes. 1234566.5 lies halfway and rounds to the even 1234566. 1e-4f is
    // stored slightly below 0.0001, so rounding has to come before the choice of form for it to
    // print as 0.0001.
    for (float v : {1234567.5f, 1234566.5f, 0.5f, 9999999.f, 99999995.f, 1e-4f, 9.9999997e-5f, 1e7f, 123456.7f})
        EXPECT_EQ(General(v), [&] {
            char r[32];
            return std::string(r, std::to_chars(r, r + 32, v, std::chars_format::general, 7).ptr);
        }()) << v;
}

TEST(WireNumbers, ParsersTakeWholeFieldsOnly) {
    EXPECT_EQ(ParseInt("42", 0, 100), 42);
    EXPECT_EQ(ParseInt("-3", -5, 5), -3);
    for (const char* bad : {"", "+1", " 1", "1 ", "1.0", "0x1", "101", "99999999999999999999999"})
        EXPECT_FALSE(ParseInt(bad, 0, 100)) << bad;
    EXPECT_DOUBLE_EQ(*ParseDecimal("1e-05"), 1e-05);
    EXPECT_DOUBLE_EQ(*ParseDecimal("-.5"), -0.5);
    for (const char* bad : {"", "-", "nan", "inf", "-inf", "infinity", "1e400", "1,5", "1.5x", "+1"})
        EXPECT_FALSE(ParseDecimal(bad)) << bad;
    // 1e39 fits a double but not a float, so ParseFloat needs a range limit of its own.
    EXPECT_FALSE(ParseFloat("1e39"));
    EXPECT_FLOAT_EQ(*ParseFloat("3.25"), 3.25f);
}

// A decimal comma in both the C and the C++ locale must change nothing on the wire.
TEST(WireNumbers, CommaDecimalLocaleChangesNothing) {
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale owns the facet and deletes it. A locale built this way has no name, so the C
    // locale is set separately below.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    // Copied, because later setlocale calls may overwrite the returned text.
    const std::string cBefore = std::setlocale(LC_NUMERIC, nullptr);
    const bool cComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    // EXPECT from here on: a failed ASSERT would return before the locales are restored.
    EXPECT_EQ(F5(1.5), "1.50000");
    EXPECT_EQ(General(0.25f), "0.25");
    EXPECT_DOUBLE_EQ(*ParseDecimal("1.50000"), 1.5);
    EXPECT_FALSE(ParseDecimal("1,50000"));
    std::setlocale(LC_NUMERIC, cBefore.c_str());
    std::locale::global(before);
    if (!cComma) GTEST_LOG_(INFO) << "no comma-decimal C locale installed; checked the C++ locale only";
}

TEST(EndpointText, ParsesExactlyDottedAddressCommaPort) {
    EXPECT_EQ(ParseEndpointText("10.0.0.7,12128"), (Endpoint{0x0A000007u, 12128}));
    EXPECT_EQ(ParseEndpointText("255.255.255.255,65535"), (Endpoint{0xFFFFFFFFu, 65535}));
    EXPECT_EQ(FormatEndpointText({0x0A000007u, 12128}), "10.0.0.7,12128");
    // "010" is refused for its leading zero, and 65536 is one past the highest port.
    for (const char* bad : {"", ",", "10.0.0.7", "10.0.0.7,", "10.0.0.7,0", "10.0.0.7,65536", "10.0.0.7,-1",
                            "10.0.0.7,12,1", "10.0.0,1", "10.0.0.7.1,1", "10.0.0.256,1", "010.0.0.7,1",
                            "10..0.7,1", " 10.0.0.7,1", "10.0.0.7,1 ", "a.b.c.d,1", "10.0.0.7,abc"})
        EXPECT_FALSE(ParseEndpointText(bad)) << bad;
    for (const char* bad : {"0", "12a", "abc", "99999", "-5", ""}) EXPECT_FALSE(ParsePort(bad)) << bad;
    EXPECT_EQ(ParsePort("12"), 12);   // the port field's own minimum length is the client's rule
}

class SecretFileTest : public test::TempDirTest {};

TEST_F(SecretFileTest, FirstLineReplacesTheBuildSecretAndErrorsNeverShowIt) {
    BuildSettings settings;
    std::string error;
    EXPECT_EQ(LoadWireKeys(settings, "", error)->Secret(), settings.sharedSecret);

    // The temporary stream closes at the end of the statement, so the text is on disk before
    // loading. The "\r" must not end up in the secret.
    std::ofstream(PathOf("ok")) << "Zq8wN3vL5pT\r\nsecond line\n";
    const auto keys = LoadWireKeys(settings, PathOf("ok"), error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(keys->Secret(), "Zq8wN3vL5pT");
    EXPECT_EQ(keys->Hash().Seed(), settings.hashSeed);

    // An empty first line is an error; the loader may not move on to the second, whose text must
    // not show up in the message either.
    std::ofstream(PathOf("empty")) << "\nhidden-second-line\n";
    std::ofstream(PathOf("long")) << std::string(300, 'k') << "\n";
    std::ofstream(PathOf("binary")) << "abc\xff\xfe" << "\n";
    for (const char* name : {"missing", "empty", "long", "binary"}) {
        error.clear();
        EXPECT_FALSE(LoadWireKeys(settings, PathOf(name), error)) << name;
        EXPECT_NE(error.find(PathOf(name)), std::string::npos) << error;
        EXPECT_EQ(error.find("hidden"), std::string::npos) << error;
        // Four letters are enough to catch a message that quotes just part of the long line.
        EXPECT_EQ(error.find("kkkk"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace ts
