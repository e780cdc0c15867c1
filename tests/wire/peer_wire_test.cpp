// The peer envelope and the catalogue of peer messages: check codes against an independent
// XXH32, the datagrams a receiver must drop, and every message built and read back.
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/peer_messages.h"
#include "twoplayer/wire/peer_seal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

#ifdef TS_HAVE_LIBXXHASH
#include <xxhash.h>
#endif

namespace ts {
namespace {

// The seed appears again as a literal in ReferenceHash, and the codes listed in KnownAnswers hold
// for just this pair of values, so a change here must be carried to both places.
const WireKeys kKeys("Abc123Xyz90", 0x7A5B3C1Du);

// Hashes the text first and the secret after it; the other order would give different codes. With
// libxxhash the result comes from outside the project. Otherwise it comes from the project's own
// XxHash32, and the fixed codes in KnownAnswers are then the independent check.
uint32_t ReferenceHash(const std::string& text) {
    const std::string joined = text + kKeys.Secret();
#ifdef TS_HAVE_LIBXXHASH
    return XXH32(joined.data(), joined.size(), 0x7A5B3C1Du);
#else
    return XxHash32(0x7A5B3C1Du).Hash(joined);
#endif
}

// The first message text "110" + i whose keyed hash passes the test.
template <class Test>
std::string FirstTextWhere(Test&& test) {
    // The loop has no upper bound, so a test passed in must accept a fair share of hashes. A hash
    // below 100000 turns up about once in 43,000 texts, one of ten digits about three times in
    // four.
    for (int i = 0;; ++i) {
        std::string text = "110" + std::to_string(i);
        if (test(ReferenceHash(text))) return text;
    }
}

TEST(PeerCheckCode, PadsShortHashesAndKeepsTheLastSixDigitsOfLongOnes) {
    // Below 100000 a hash has at most five digits, so at least one zero of padding is certain; a
    // hash of 512 would give 000512.
    const std::string small = FirstTextWhere([](uint32_t h) { return h < 100000; });
    // From 1000000000 up a 32-bit hash has exactly ten digits, which is why dropping the first
    // four below leaves the six that are kept: 2526683680 becomes 683680.
    const std::string large = FirstTextWhere([](uint32_t h) { return h >= 1000000000u; });
    auto decimal = [](uint32_t h) { return std::to_string(h); };
    const std::string smallDigits = decimal(ReferenceHash(small));
    EXPECT_EQ(PeerCheckCode(kKeys, small), std::string(6 - smallDigits.size(), '0') + smallDigits);
    EXPECT_EQ(PeerCheckCode(kKeys, small)[0], '0');
    EXPECT_EQ(PeerCheckCode(kKeys, large), decimal(ReferenceHash(large)).substr(4));
    EXPECT_EQ(PeerCheckCode(kKeys, large).size(), 6u);
}

// Worked out once from the written rule (the text and the secret hashed with the seed, the hash in
// decimal, padded with zeros to six digits, the last six kept) by a separate program, each beside
// the hash it came from.
TEST(PeerCheckCode, KnownAnswers) {
    struct Case {
        const char* text;
        const char* code;
    };
    const Case cases[] = {
        {"000", "249821"},             // 3249821: seven digits, the first one cut
        {"0030,Ann", "683680"},        // 2526683680
        {"1203_4_5_6_7_", "479759"},   // 2330479759
        {"0990,点击", "476188"},       // 2121476188, over the text's UTF-8 bytes
        {"2003_5_7", "880614"},        // 91880614
        {"11051927", "021079"},        // 21079: five digits, padded
    };
    for (const Case& c : cases) EXPECT_EQ(PeerCheckCode(kKeys, c.text), c.code) << c.text;
    char buffer[kMaxDatagram];
    const size_t size = BuildPeerDatagram(kKeys, "0030,Ann", buffer);
    // The code stands directly before the text with no separator, so a reader splits them by the
    // fixed length of six.
    EXPECT_EQ(std::string(buffer, size), "6836800030,Ann");
}

// Nine bytes are the six digits of the check code and a three-character message code with no body,
// the smallest datagram there is.
TEST(PeerDatagram, RoundTripsAndAcceptsTheNineByteBareCode) {
    char buffer[kMaxDatagram];
    const size_t size = BuildPeerDatagram(kKeys, "000", buffer);
    ASSERT_EQ(size, 9u);
    EXPECT_EQ(std::string(buffer, 6), PeerCheckCode(kKeys, "000"));
    EXPECT_EQ(VerifyPeerDatagram(kKeys, {buffer, size}), "000");

    // With the six digits in front, this text fills a datagram to the last byte. One more
    // character, a text shorter than a message code, or a buffer of eight bytes for nine each make
    // the builder return 0.
    const std::string longest(kMaxDatagram - 6, 'a');
    EXPECT_EQ(BuildPeerDatagram(kKeys, longest, buffer), kMaxDatagram);
    EXPECT_EQ(VerifyPeerDatagram(kKeys, {buffer, kMaxDatagram}), longest);
    EXPECT_EQ(BuildPeerDatagram(kKeys, longest + "a", buffer), 0u);
    EXPECT_EQ(BuildPeerDatagram(kKeys, "00", buffer), 0u);
    EXPECT_EQ(BuildPeerDatagram(kKeys, "000", std::span<char>(buffer, 8)), 0u);
}

TEST(PeerDatagram, DropsShortLongForeignAndAlteredDatagrams) {
    // Joined by hand instead of through BuildPeerDatagram, so that malformed and oversized texts
    // still carry a matching code and have to be dropped for their own fault.
    auto datagram = [](const std::string& text) { return PeerCheckCode(kKeys, text) + text; };
    const std::string good = datagram("1203_4_5_6_7_");
    std::string flipped = good;
    // Picks a digit that differs from the present one, whatever the code starts with.
    flipped[0] = flipped[0] == '9' ? '8' : '9';
    std::string alteredText = good;
    alteredText.back() = '8';
    // The byte c3 opens a two-byte character, but 28 cannot continue one.
    const std::string nonUtf8 = datagram("003\xc3\x28");
    // An overlong form: c0 af spells the slash in two bytes, which UTF-8 forbids.
    const std::string overlong = datagram("003\xc0\xaf");
    std::vector<std::string> bad = {"", flipped, alteredText, nonUtf8, overlong,
                                    PeerCheckCode(WireKeys("other", 0x7A5B3C1Du), "000") + "000",
                                    datagram(std::string(kMaxDatagram - 5, 'a'))};
    // Each prefix of one to eight bytes is below the nine-byte minimum.
    for (size_t n = 1; n <= 8; ++n) bad.push_back(good.substr(0, n));
    for (const std::string& d : bad) EXPECT_FALSE(VerifyPeerDatagram(kKeys, {d.data(), d.size()})) << d.size() << ": " << d;
    // The untouched datagram passes, so the refusals above come from the changes made to it.
    EXPECT_TRUE(VerifyPeerDatagram(kKeys, {good.data(), good.size()}));
}

// Each builder replaces what the string held before, so one string serves them all and
// SplitPeerText sees the latest message.
TEST(PeerMessages, FixedTextsAndTheSplitOfCodeAndBody) {
    std::string out;
    EXPECT_EQ(BuildGreeting(out), "000");
    EXPECT_EQ(BuildIdentityAsk(out), "004");
    EXPECT_EQ(BuildLeft(out), "-10");
    EXPECT_EQ(BuildStickAsk(out), "101?");
    EXPECT_EQ(BuildWon(out), "0990");
    EXPECT_EQ(BuildOut(out), "0980");
    EXPECT_EQ(BuildRematchAsk(out), "190A");
    EXPECT_TRUE(IsRematchAsk(SplitPeerText(out).body));
    EXPECT_EQ(SplitPeerText("0990").code, "099");
    EXPECT_EQ(SplitPeerText("0990").body, "0");
    // A text too short to hold a three-character code reads as code 000 instead of failing.
    EXPECT_EQ(SplitPeerText("12").code, "000");
    EXPECT_EQ(SplitPeerText("").body, "");
}

TEST(PeerMessages, ClockAndScoreAndStickRoundTrip) {
    std::string out;
    EXPECT_EQ(BuildClockAsk(out, 12.5), "00112.50000");
    EXPECT_DOUBLE_EQ(*ParseClockAsk(SplitPeerText(out).body), 12.5);
    // Times are written with five decimals, so 2.999996 goes out as 3.00000 and the reader gets
    // exactly 3.0.
    EXPECT_EQ(BuildClockReply(out, 12.5, 2.999996), "00212.50000,3.00000");
    const auto reply = ParseClockReply(SplitPeerText(out).body);
    ASSERT_TRUE(reply);
    EXPECT_DOUBLE_EQ(reply->echo, 12.5);
    EXPECT_DOUBLE_EQ(reply->remaining, 3.0);
    EXPECT_EQ(BuildScore(out, 42, 7), "11042,7");
    // Just the first number comes back, yet the second must be present: a bare 42 is among the
    // refused scores further down.
    EXPECT_EQ(ParseScore(SplitPeerText(out).body), 42);
    EXPECT_EQ(BuildStick(out, 17), "10017");
    EXPECT_EQ(ParseStick(SplitPeerText(out).body), 17);
    EXPECT_EQ(BuildStartSeed(out, "987654"), "200987654");
    EXPECT_EQ(ParseSeed(SplitPeerText(out).body), "987654");
    // Code 190 carries both the rematch question and its seed; the body tells them apart, A for
    // the question and digits for the seed.
    EXPECT_EQ(BuildRematchSeed(out, "55"), "19055");
    EXPECT_FALSE(IsRematchAsk(SplitPeerText(out).body));
}

TEST(PeerMessages, IdentitiesAreSanitizedAndShownCut) {
    std::string out;
    EXPECT_EQ(BuildIdentity(out, "003", false, "Ann"), "0030,Ann");
    // The comma ends the sign-in flag and the bar closes entries in a room list, so such
    // characters in a name become spaces, one for one.
    EXPECT_EQ(BuildIdentity(out, "010", true, "a,b<c>d#e&f|g\th\ni\rj"), "0101,a b c d e f g h i j");
    const auto identity = ParseIdentity("1,Ann");
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->signedIn, 1);
    EXPECT_EQ(identity->name, "Ann");
    EXPECT_EQ(ParseIdentity("0,")->name, "");
    EXPECT_EQ(SanitizeName("x|y"), "x y");
    // Names longer than 15 characters keep the first 15 and gain two dots; one of exactly 15 stays
    // whole.
    EXPECT_EQ(ShownName("abcdefghijklmnopqrst"), "abcdefghijklmno..");
    EXPECT_EQ(ShownName("abcdefghijklmno"), "abcdefghijklmno");
    std::string umlauts;
    for (int i = 0; i < 16; ++i) umlauts += "\xc3\xa4";   // 16 characters of two bytes each
    // The limit counts characters, not bytes: 15 of these take 30 bytes, and a cut at 15 bytes
    // would split one in half.
    EXPECT_EQ(ShownName(umlauts), umlauts.substr(0, 30) + "..");
    for (const char* bad : {"", "Ann", "2,Ann", "-1,Ann", "x,Ann"}) EXPECT_FALSE(ParseIdentity(bad)) << bad;
}

TEST(PeerMessages, RoomListMarksTheAddresseeOnly) {
    // The second member has port 1 on purpose, so its port and the addressee's mark look the same
    // and only their position in the entry separates them.
    const std::vector<Endpoint> members = {{0x0A000001u, 12128}, {0x0A000002u, 1}, {0x0A000003u, 12130}};
    std::string out;
    EXPECT_EQ(BuildRoomList(out, members, 1), "01110.0.0.1,12128|10.0.0.2,1,1|10.0.0.3,12130|");
    const auto list = ParseRoomList(SplitPeerText(out).body);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->members, members);
    EXPECT_EQ(list->ownIndex, 1);
    EXPECT_EQ(ParseRoomList("10.0.0.2,1|")->ownIndex, -1);   // port 1, not a mark
    // Refused are an empty list, an entry without its closing bar, two marked members, a mark
    // other than 1, and entries without an address and port.
    for (const char* bad : {"", "10.0.0.1,12128", "10.0.0.1,12128,1|10.0.0.2,5,1|", "10.0.0.1,12128,2|", "|", "x|"})
        EXPECT_FALSE(ParseRoomList(bad)) << bad;
}

TEST(PeerMessages, PositionsUseShortestGeneralFloatsAndRejectNonFiniteFields) {
    std::string out;
    // The fields run x, yaw, z, sequence number, time, each closed by an underscore. Floats keep
    // seven significant digits, so 1.2345678 travels as 1.234568 and that is what the reader gets.
    EXPECT_EQ(BuildPosition(out, {0.1f, -90.f, 1.2345678f, 42, 3.5f}), "1200.1_-90_1.234568_42_3.5_");
    const auto p = ParsePosition(SplitPeerText(out).body);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->x, 0.1f);
    EXPECT_FLOAT_EQ(p->yaw, -90.f);
    EXPECT_FLOAT_EQ(p->z, 1.234568f);
    EXPECT_EQ(p->seq, 42);
    EXPECT_FLOAT_EQ(p->time, 3.5f);
    // These break one rule each: five closed fields, finite numbers within float range, a point
    // for the decimals, and a whole, non-negative sequence number that fits its type.
    for (const char* bad : {"1_2_3_4_5", "1_2_3_4_5_6_", "nan_2_3_4_5_", "1_inf_3_4_5_", "1_2_3_-4_5_",
                            "1_2_3_4.5_5_", "1e39_2_3_4_5_", "1,5_2_3_4_5_", "_2_3_4_5_", "1_2_3_99999999999_5_"})
        EXPECT_FALSE(ParsePosition(bad)) << bad;
    for (const char* bad : {"", "-1", "10000", "1.5", "abc"}) EXPECT_FALSE(ParseStick(bad)) << bad;
    for (const char* bad : {"", "42", "-1,0", "x,0"}) EXPECT_FALSE(ParseScore(bad)) << bad;
    for (const char* bad : {"", "1,2", "nan", "inf", "-inf", "1,5", "1.5.5", " 1"}) EXPECT_FALSE(ParseClockAsk(bad)) << bad;
    for (const char* bad : {"", "1", "1,2,3", "a,b"}) EXPECT_FALSE(ParseClockReply(bad)) << bad;
    for (const std::string& bad : std::vector<std::string>{"", "12 3", std::string(65, '1')})
        EXPECT_FALSE(ParseSeed(bad)) << bad;
}


// SipHash-2-4's published vectors: key 00..0f, messages 00..(n-1).
TEST(PeerSeal, SipHashKnownAnswers) {
    // The key bytes 00 to 0f are read as two little-endian 64-bit halves, hence the reversed look
    // of the constants.
    const SealKey key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
    std::string message;
    EXPECT_EQ(SipHash24(key, message), 0x726fdb47dd0e0e31ull);
    // The first vector is the empty message; this one has 15 bytes, so it covers a full eight-byte
    // word and a partial tail of seven.
    for (int i = 0; i < 15; ++i) message.push_back(static_cast<char>(i));
    EXPECT_EQ(SipHash24(key, message), 0xa129ca6149be45e5ull);
}

// Sealed both ways round; a plain phone drops a sealed datagram, and a seal under other tokens,
// an altered message or a plain datagram does not open.
TEST(PeerSeal, OpensOnlyUnderTheTwoTokensAndNeverPassesAPlainCheck) {
    // The key must not depend on the order of the tokens, since each side may name its own first
    // and both have to reach the same key.
    const SealKey ours = SealKeyOf(11, 22);
    EXPECT_EQ(SealKeyOf(22, 11).k0, ours.k0);
    EXPECT_EQ(SealKeyOf(22, 11).k1, ours.k1);
    char datagram[kMaxDatagram];
    const size_t size = BuildSealedDatagram(ours, "0980", datagram);
    ASSERT_EQ(size, kSealLength + 4);
    std::string sealed(datagram, size);
    EXPECT_EQ(VerifySealedDatagram(SealKeyOf(22, 11), sealed), "0980");
    EXPECT_FALSE(VerifySealedDatagram(SealKeyOf(11, 23), sealed));
    EXPECT_FALSE(VerifyPeerDatagram(kKeys, sealed));   // 'k' is never a digit of a check code
    std::string altered = sealed;
    // The text becomes 0989, still well formed, so only the seal can give the change away.
    altered.back() = '9';
    EXPECT_FALSE(VerifySealedDatagram(ours, altered));
    const size_t plain = BuildPeerDatagram(kKeys, "0980", datagram);
    EXPECT_FALSE(VerifySealedDatagram(ours, std::string(datagram, plain)));

    std::string greeting;
    // The greeting keeps code 000 and adds the letter k and the token as 16 lowercase hex digits.
    EXPECT_EQ(BuildSealGreeting(greeting, 0xfedcba9876543210ull), "000kfedcba9876543210");
    EXPECT_EQ(ParseSealGreeting(greeting.substr(3)), 0xfedcba9876543210ull);
    // Refused are a missing token, 15 digits, capital hex digits, a token of zero and a different
    // leading letter.
    for (const char* bad : {"", "k", "kfedcba987654321", "kFEDCBA9876543210", "k0000000000000000", "xfedcba9876543210"})
        EXPECT_FALSE(ParseSealGreeting(bad)) << bad;
}

}  // namespace
}  // namespace ts
