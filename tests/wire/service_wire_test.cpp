// The service request envelope and the replies, checked against an independent MD5 and the
// bodies the client must accept or refuse.
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace ts {
namespace {

// Request tests build a datagram, then read it by position or hand it to VerifyServiceRequest;
// reply tests run Parse and Build functions over literal texts. The request tests share the keys
// below, so a tag built in one call verifies in another. Builder and verifier could agree on a
// shared mistake, so one test recomputes the tag through ReferenceMd5Hex. Refused requests are
// also checked for their RequestFault, while the reply parsers give just an empty result.
const WireKeys kKeys("Abc123Xyz90", 0x7A5B3C1Du);

// MD5 as lower-case hex straight from libcrypto's one-shot digest, not through the game's code.
std::string ReferenceMd5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // a string.
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr), 1);
    static const char* hex = "0123456789abcdef";
    std::string out;
    // High half first: byte 0x4f becomes "4" then "f", so sixteen digest bytes give 32 characters.
    for (unsigned i = 0; i < size; ++i) out += {hex[digest[i] >> 4], hex[digest[i] & 15]};
    return out;
}

TEST(ServiceRequest, CarriesThePayloadAfterTwentyNineTagCharactersAndThreeNonceDigits) {
    const auto datagram = BuildServiceRequest(kKeys, {0, "10.0.0.5", 12128, "000"}, 417);
    ASSERT_TRUE(datagram);
    // 29 + 3 + 20 = 52 characters. This is an ASSERT because substr below throws if the datagram
    // is shorter than its start position.
    ASSERT_EQ(datagram->size(), 29u + 3u + std::string("0&10.0.0.5&12128&000").size());
    EXPECT_EQ(datagram->substr(29, 3), "417");
    EXPECT_EQ(datagram->substr(32), "0&10.0.0.5&12128&000");

    const std::string payload = "0&10.0.0.5&12128&000";
    // The digest is nested: all 32 digits of the inner one go between the secret and the same
    // nonce and payload. Only the outer one is cut to 29 digits.
    const std::string inner = ReferenceMd5Hex(kKeys.Secret() + "417" + payload);
    EXPECT_EQ(datagram->substr(0, 29), ReferenceMd5Hex(kKeys.Secret() + inner + "417" + payload).substr(0, 29));
}

TEST(ServiceRequest, VerifiesItsOwnRequestsAndReadsTheFields) {
    const auto datagram = BuildServiceRequest(kKeys, {1, "192.168.1.20", 40001, "110" "7.123456"}, 998);
    ASSERT_TRUE(datagram);
    // Starts as a fault so that the check for None proves success writes the value.
    RequestFault fault = RequestFault::Tag;
    const auto request = VerifyServiceRequest(kKeys, *datagram, &fault);
    ASSERT_TRUE(request) << RequestFaultText(fault);
    EXPECT_EQ(fault, RequestFault::None);
    EXPECT_EQ(request->nonce, 998);
    EXPECT_EQ(request->matchMode, 1);
    EXPECT_EQ(request->reported, (Endpoint{0xC0A80114u, 40001}));
    EXPECT_EQ(request->body, "1107.123456");
}

TEST(ServiceRequest, EveryAlteredByteOrAnotherSecretFailsTheTag) {
    const std::string datagram = *BuildServiceRequest(kKeys, {0, "10.0.0.5", 12128, "001A"}, 100);
    for (size_t i = 0; i < datagram.size(); ++i) {
        std::string altered = datagram;
        // The new byte must differ from the old one, or the datagram would still verify. In the
        // nonce, 100 turns into 200, 110 or 101, which are all in range, so the tag has to catch
        // them.
        altered[i] = altered[i] == '1' ? '2' : '1';
        RequestFault fault = RequestFault::None;
        EXPECT_FALSE(VerifyServiceRequest(kKeys, altered, &fault)) << "byte " << i;
        EXPECT_TRUE(fault == RequestFault::Tag || fault == RequestFault::Nonce) << "byte " << i;
    }
    RequestFault fault = RequestFault::None;
    EXPECT_FALSE(VerifyServiceRequest(WireKeys("Abc123Xyz91", 0x7A5B3C1Du), datagram, &fault));
    EXPECT_EQ(fault, RequestFault::Tag);
}

TEST(ServiceRequest, RefusesMalformedDatagramsEvenWithAGoodTag) {
    struct Case {
        std::string datagram;
        RequestFault fault;
    };
    // Dereferenced unchecked, so the builder has to accept every field set used here, even mode 2
    // or port 70000, and leave judging them to the verifier.
    auto tagged = [](const ServiceRequestFields& f) { return *BuildServiceRequest(kKeys, f, 555); };
    const std::string good = tagged({0, "10.0.0.5", 12128, "000"});
    // The expected faults also fix the order of checks. The Encoding row has a bad nonce and a
    // stale tag too, and the Nonce rows have a stale tag, so encoding comes before nonce and nonce
    // before tag. The Payload rows carry a matching tag and get through to the field checks.
    const Case cases[] = {
        {"", RequestFault::Size},
        {good.substr(0, 40), RequestFault::Size},
        {good + std::string(1024, 'x'), RequestFault::Size},
        {good.substr(0, 29) + "\xff\xfe" "5" + good.substr(32), RequestFault::Encoding},
        {good.substr(0, 29) + "05x" + good.substr(32), RequestFault::Nonce},
        {good.substr(0, 29) + "999" + good.substr(32), RequestFault::Nonce},
        {tagged({2, "10.0.0.5", 12128, "000"}), RequestFault::Payload},
        {tagged({0, "10.0.0.256", 12128, "000"}), RequestFault::Payload},
        {tagged({0, "phone", 12128, "000"}), RequestFault::Payload},
        {tagged({0, "10.0.0.5", 0, "000"}), RequestFault::Payload},
        {tagged({0, "10.0.0.5", 70000, "000"}), RequestFault::Payload},
        {tagged({0, "10.0.0.5", 12128, "00"}), RequestFault::Payload},
    };
    for (const Case& c : cases) {
        // Reset for each row, so a fault left by the previous one cannot satisfy the check.
        RequestFault fault = RequestFault::None;
        EXPECT_FALSE(VerifyServiceRequest(kKeys, c.datagram, &fault)) << c.datagram;
        EXPECT_EQ(fault, c.fault) << c.datagram << ": " << RequestFaultText(fault);
    }
    // A body may hold "&" (a typed room id): everything after the third separator is the body.
    const std::string ampersandDatagram = tagged({1, "10.0.0.5", 12128, "1101.2&3"});   // the request's views point into it
    const auto withAmpersand = VerifyServiceRequest(kKeys, ampersandDatagram);
    ASSERT_TRUE(withAmpersand);
    EXPECT_EQ(withAmpersand->body, "1101.2&3");
}

TEST(ServiceRequest, BuildsOnlyWithANonceOfThreeDigitsUpTo998AndWithinOneDatagram) {
    EXPECT_FALSE(BuildServiceRequest(kKeys, {0, "10.0.0.5", 12128, "000"}, 99));
    // 999 has three digits but is refused on both sides; 998, used above, is the highest nonce.
    EXPECT_FALSE(BuildServiceRequest(kKeys, {0, "10.0.0.5", 12128, "000"}, 999));
    // 32 characters of tag and nonce, 17 of leading fields and 1000 of body make 1049, over the
    // limit.
    EXPECT_FALSE(BuildServiceRequest(kKeys, {0, "10.0.0.5", 12128, std::string(1000, 'a')}, 500));
}

TEST(ServiceReply, MatchFoundBodyGivesIndicesSeedAndPeers) {
    const auto match = ParseMatchFound("0&1&12345&1.2.3.4,5000|5.6.7.8,6000|");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->hostIndex, 0);
    EXPECT_EQ(match->myIndex, 1);
    EXPECT_EQ(match->seed, "12345");
    EXPECT_EQ(match->peers, (std::vector<Endpoint>{{0x01020304u, 5000}, {0x05060708u, 6000}}));
    // The code is joined on without a separator: "0040&1" is code 004 followed by host index 0.
    // Readers therefore depend on codes being exactly three characters.
    EXPECT_EQ(BuildMatchFound("004", *match), "0040&1&12345&1.2.3.4,5000|5.6.7.8,6000|");
}

TEST(ServiceReply, MalformedMatchBodiesAreRefused) {
    for (const char* body : {
             "0&1&12345",                                  // three parts
             "0&1&12345&1.2.3.4,5000|&x",                  // an extra field
             "0&1&12345&1.2.3.4,5000",                     // list without "|"
             "0&1&12345&",                                 // no peers
             "-1&0&12345&1.2.3.4,5000|5.6.7.8,6000|",      // negative index
             "0&99999999999&12345&1.2.3.4,5000|",          // huge index
             "0&2&12345&1.2.3.4,5000|5.6.7.8,6000|",       // index past the list
             "0&x&12345&1.2.3.4,5000|",                    // not a number
             "0&0&&1.2.3.4,5000|",                         // no seed
             "0&0&12 34&1.2.3.4,5000|",                    // a seed with a space
             "0&0&1&1.2.3.4,5000||5.6.7.8,6000|",          // an empty entry inside the list
             "0&0&1&1.2.3.4|",                             // an entry without port
             "0&0&1&1.2.3.4,0|",                           // port 0
         }) {
        EXPECT_FALSE(ParseMatchFound(body)) << body;
    }
}

TEST(ServiceReply, RoomAndEndpointBodies) {
    const auto room = ParseRoomCreated("3.123456,10.1.2.3,12128");
    ASSERT_TRUE(room);
    EXPECT_EQ(room->roomId, "3.123456");
    EXPECT_EQ(room->owner, (Endpoint{0x0A010203u, 12128}));
    // Reads as code 102, then room id 3.123456. This builder supplies its own code, while the
    // match and endpoint builders take theirs from the caller.
    EXPECT_EQ(BuildRoomCreated(*room), "1023.123456,10.1.2.3,12128");
    for (const char* body : {"3.123456,10.1.2.3", "3.123456,10.1.2.3,12128,9", ",10.1.2.3,1", "3.1,x,1", "3.1,1.2.3.4,abc"})
        EXPECT_FALSE(ParseRoomCreated(body)) << body;

    // An empty optional compares unequal to any Endpoint, so a failed parse fails here without
    // being dereferenced.
    EXPECT_EQ(ParseEndpointReply("127.0.0.1,40001"), (Endpoint{kLoopbackAddress, 40001}));
    EXPECT_EQ(BuildEndpointReply("112", {kLoopbackAddress, 40001}), "112127.0.0.1,40001");
    EXPECT_FALSE(ParseEndpointReply(""));

    // Two characters cannot hold a code. Exactly three are a valid reply with an empty body, and
    // refusing that body is left to the parser for the code.
    EXPECT_FALSE(SplitServiceReply("00"));
    const auto reply = SplitServiceReply("001");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, "001");
    EXPECT_TRUE(reply->body.empty());
}

}  // namespace
}  // namespace ts
