// The room service's logic on a stepped clock and a scripted random source: pairing order and
// the "004" bodies, the shared-address rule, expiry, rooms and greetings, rate limits, caps and
// the bound on what any endpoint is sent.
#include "rooms/room_id.h"
#include "rooms/room_service.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

namespace ts {
namespace {

const WireKeys kKeys("Abc123Xyz90", 0x7A5B3C1Du);

struct Phone {
    Endpoint seen;       // the source the service sees (the router's, behind address translation)
    Endpoint reported;   // what the phone says it has
};

Phone MakePhone(const char* seen, const char* reported) {
    return {*ParseEndpointText(seen), *ParseEndpointText(reported)};
}

class RoomServiceTest : public ::testing::Test {
protected:
    explicit RoomServiceTest(RoomServiceConfig config = {}) : config_(config) { Rebuild(); }

    void Rebuild() {
        service_ = std::make_unique<RoomService>(kKeys, config_, [this] { return NextRandom(); },
                                                 [this](std::string_view l) { events_.emplace_back(l); });
    }
    uint64_t NextRandom() {
        if (!script_.empty()) {
            const uint64_t v = script_.front();
            script_.erase(script_.begin());
            return v;
        }
        return rng_();
    }

    // One tagged request; what the service sends back, to anyone.
    std::vector<Outgoing> Send(const Phone& p, std::string_view body, int mode = 0) {
        const auto datagram = BuildServiceRequest(
            kKeys, {mode, FormatIPv4(p.reported.address), p.reported.port, body}, 100 + static_cast<int>(rng_() % 899));
        return Raw(p.seen, *datagram);
    }
    std::vector<Outgoing> Raw(const Endpoint& from, std::string_view datagram) {
        std::vector<Outgoing> out;
        service_->Handle({datagram.data(), datagram.size()}, from, now_, out);
        for (const Outgoing& o : out) {
            sentTo_[o.to] += o.text.size();
            if (o.text.starts_with("004")) received004_[o.to] = o.text;
        }
        received_[from] += datagram.size();
        return out;
    }
    static std::vector<std::string> TextsTo(const std::vector<Outgoing>& out, const Endpoint& to) {
        std::vector<std::string> texts;
        for (const Outgoing& o : out)
            if (o.to == to) texts.push_back(o.text);
        return texts;
    }
    static std::string OnlyTextTo(const std::vector<Outgoing>& out, const Endpoint& to) {
        const auto texts = TextsTo(out, to);
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty() ? std::string() : texts[0];
    }
    void Advance(double seconds) {
        now_ += seconds;
        std::vector<Outgoing> out;
        service_->Tick(now_, out);
        for (const Outgoing& o : out) sentTo_[o.to] += o.text.size();
        ticked_.insert(ticked_.end(), out.begin(), out.end());
    }
    // Nothing any endpoint was sent exceeds what it sent us.
    void ExpectNoAmplification() const {
        for (const auto& [to, bytes] : sentTo_) {
            const auto in = received_.find(to);
            EXPECT_LE(bytes, in == received_.end() ? 0 : in->second) << FormatEndpointText(to);
        }
    }

    struct EndpointLess {
        bool operator()(const Endpoint& a, const Endpoint& b) const {
            return std::pair(a.address, a.port) < std::pair(b.address, b.port);
        }
    };

    RoomServiceConfig config_;
    std::unique_ptr<RoomService> service_;
    std::vector<uint64_t> script_;
    std::mt19937_64 rng_{7};
    double now_ = 1000;
    std::vector<std::string> events_;
    std::vector<Outgoing> ticked_;   // what the service sent without traffic (asks of owners)
    std::map<Endpoint, size_t, EndpointLess> sentTo_, received_;
    std::map<Endpoint, std::string, EndpointLess> received004_;   // the last match text each endpoint got
};

const Phone kAnn = MakePhone("1.2.3.4,5000", "10.0.0.1,12128");
const Phone kBob = MakePhone("5.6.7.8,6000", "10.0.0.2,12128");
const Phone kCid = MakePhone("9.9.9.1,7000", "10.0.0.3,12128");
const Phone kDee = MakePhone("9.9.9.2,7000", "10.0.0.4,12128");

TEST_F(RoomServiceTest, QuickMatchQueuesAcknowledgesAndPairsTheEarliestTwo) {
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "000"), kAnn.seen), "001");
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "001A"), kAnn.seen), "002");
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "000"), kAnn.seen), "002");   // polling while waiting
    EXPECT_EQ(OnlyTextTo(Send(kBob, "000"), kBob.seen), "001");   // neither has polled a second later yet
    EXPECT_EQ(OnlyTextTo(Send(kBob, "001A"), kBob.seen), "002");
    Advance(1);
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "000"), kAnn.seen), "002");

    script_ = {12345};
    const auto out = Send(kBob, "000");
    const std::string toBob = OnlyTextTo(out, kBob.seen), toAnn = OnlyTextTo(out, kAnn.seen);
    EXPECT_EQ(toAnn, "0040&0&12345&1.2.3.4,5000|5.6.7.8,6000|");
    EXPECT_EQ(toBob, "0040&1&12345&1.2.3.4,5000|5.6.7.8,6000|");
    const auto match = ParseMatchFound(SplitServiceReply(toBob)->body);
    ASSERT_TRUE(match);   // what the client parser accepts
    EXPECT_EQ(service_->Counters().pairsMade, 1u);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0], "pair host=1.2.3.4,5000 guest=5.6.7.8,6000 seed=12345");

    // Later searchers pair among themselves, first come first served.
    const Phone eve = MakePhone("7.7.7.7,1", "10.0.0.9,2");
    Send(kCid, "000");
    Send(kDee, "000");
    Send(kCid, "001A");
    Send(kDee, "001A");
    Advance(1);
    Send(kCid, "000");
    Send(kDee, "000");   // Cid and Dee pair; Eve comes after
    EXPECT_EQ(OnlyTextTo(Send(eve, "000"), eve.seen), "001");
    EXPECT_EQ(service_->Counters().pairsMade, 2u);
    ExpectNoAmplification();
}

TEST_F(RoomServiceTest, APairedSearcherGetsItsMatchAgainUntilThePairingExpires) {
    Send(kAnn, "000");
    Send(kBob, "000");
    Send(kAnn, "001A");
    Send(kBob, "001A");
    Advance(1);
    Send(kAnn, "000");
    const std::string first = OnlyTextTo(Send(kBob, "000"), kBob.seen);
    ASSERT_TRUE(first.starts_with("004"));
    Advance(4);
    EXPECT_EQ(OnlyTextTo(Send(kBob, "000"), kBob.seen), first);     // the reply was lost: ask again
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "001A"), kAnn.seen).substr(0, 7), "0040&0&");
    Advance(5.5);
    EXPECT_EQ(OnlyTextTo(Send(kBob, "000"), kBob.seen), first);     // 9.5 s: still paired
    now_ += 0.6;   // past the 10 s lifetime, less than a second after the last sweep
    EXPECT_EQ(OnlyTextTo(Send(kBob, "000"), kBob.seen), "001");     // a new search at once
    EXPECT_EQ(service_->Counters().pairsMade, 1u);
}

TEST_F(RoomServiceTest, PhonesBehindOneAddressGetEachOthersLocalEndpoint) {
    const Phone a = MakePhone("8.8.8.8,40001", "192.168.1.2,12128");
    const Phone b = MakePhone("8.8.8.8,40002", "192.168.1.3,12129");
    Send(a, "000");
    Send(b, "000");
    Send(a, "001A");
    Send(b, "001A");
    Advance(1);
    Send(a, "000");
    script_ = {77};
    const auto out = Send(b, "000");
    EXPECT_EQ(OnlyTextTo(out, b.seen), "0040&1&77&192.168.1.2,12128|192.168.1.3,12129|");
    EXPECT_EQ(OnlyTextTo(out, a.seen), "0040&0&77&192.168.1.2,12128|192.168.1.3,12129|");
}

TEST_F(RoomServiceTest, ASearcherSilentForSixSecondsIsDropped) {
    Send(kAnn, "000");
    Advance(3);
    Send(kAnn, "000");
    Advance(6.5);   // Ann's last poll is 6.5 s old
    EXPECT_EQ(OnlyTextTo(Send(kBob, "000"), kBob.seen), "001");
    EXPECT_EQ(service_->SearcherCount(), 1u);
    Send(kBob, "001A");
    Send(kCid, "000");
    Send(kCid, "001A");
    Advance(1);
    Send(kBob, "000");
    const auto out = Send(kCid, "000");
    EXPECT_TRUE(OnlyTextTo(out, kCid.seen).starts_with("0040&1&"));
    EXPECT_TRUE(OnlyTextTo(out, kBob.seen).starts_with("0040&0&"));
    EXPECT_TRUE(TextsTo(out, kAnn.seen).empty());
}

TEST_F(RoomServiceTest, RoomsAreCreatedJoinedGreetedAndExpire) {
    script_ = {42};
    const std::string created = OnlyTextTo(Send(kAnn, "100", 1), kAnn.seen);
    EXPECT_EQ(created, "1021.D322.2222.2222,1.2.3.4,5000");   // 42 in base 31, lowest symbol first
    const auto room = ParseRoomCreated(SplitServiceReply(created)->body);
    ASSERT_TRUE(room);

    auto out = Send(kBob, "110" + room->roomId, 1);
    EXPECT_EQ(OnlyTextTo(out, kBob.seen), "1101.2.3.4,5000");
    EXPECT_EQ(OnlyTextTo(out, kAnn.seen), "1125.6.7.8,6000");
    for (const std::string& id : std::vector<std::string>{"1.D322.2222.2223", "1.D322.2222.222", "", "1.D322.2222.2222&",
                                                          "1.D3222.222.2222", "2.D322.2222.2222", std::string(40, '1')})
        EXPECT_EQ(OnlyTextTo(Send(kCid, "110" + id, 1), kCid.seen), "111") << id;
    EXPECT_EQ(OnlyTextTo(Send(kDee, "1101.d322.2222.2222", 1), kDee.seen), "1101.2.3.4,5000") << "typed in lower case";

    Advance(29 * 60);
    EXPECT_EQ(OnlyTextTo(Send(kCid, "110" + room->roomId, 1), kCid.seen), "110" "1.2.3.4,5000");   // a join renews
    Advance(29 * 60);
    EXPECT_EQ(service_->RoomCount(), 1u);
    Advance(2 * 60);
    EXPECT_EQ(service_->RoomCount(), 0u);
    EXPECT_EQ(OnlyTextTo(Send(kDee, "110" + room->roomId, 1), kDee.seen), "111");
    const RoomCounters c = service_->Counters();
    EXPECT_EQ(c.roomsCreated, 1u);
    EXPECT_EQ(c.roomsJoined, 3u);
    EXPECT_EQ(c.roomsExpired, 1u);
    EXPECT_EQ(events_.back(), "room_expired id=1.D322.2222.2222");
}

TEST_F(RoomServiceTest, AJoinerBehindTheOwnersAddressIsGivenTheLocalEndpoints) {
    const Phone owner = MakePhone("8.8.8.8,40001", "192.168.1.2,12128");
    const Phone guest = MakePhone("8.8.8.8,40002", "192.168.1.3,12129");
    script_ = {1};
    Send(owner, "100", 1);
    const auto out = Send(guest, "1101.3222.2222.2222", 1);
    EXPECT_EQ(OnlyTextTo(out, guest.seen), "110192.168.1.2,12128");
    EXPECT_EQ(OnlyTextTo(out, owner.seen), "112192.168.1.3,12129");
}

TEST_F(RoomServiceTest, RoomIdsAreUniqueAndTheTableRefusesWhenFull) {
    script_ = {5, 5, 7};
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "100", 1), kAnn.seen), "1021.7222.2222.2222,1.2.3.4,5000");
    EXPECT_EQ(OnlyTextTo(Send(kBob, "100", 1), kBob.seen), "1021.9222.2222.2222,5.6.7.8,6000");   // 5 was taken
    script_.assign(16, 5);
    EXPECT_EQ(OnlyTextTo(Send(kCid, "100", 1), kCid.seen), "103");
    // One public address owns a few rooms at most; a new room from the same endpoint replaces its last.
    for (uint16_t port = 1; port <= 4; ++port)
        EXPECT_TRUE(OnlyTextTo(Send({{0x0B000001u, port}, kDee.reported}, "100", 1), {0x0B000001u, port}).starts_with("102"));
    EXPECT_EQ(OnlyTextTo(Send({{0x0B000001u, 5}, kDee.reported}, "100", 1), {0x0B000001u, 5}), "103");
    Advance(16);   // the address's rate of creations allows one more
    EXPECT_TRUE(OnlyTextTo(Send({{0x0B000001u, 4}, kDee.reported}, "100", 1), {0x0B000001u, 4}).starts_with("102"));
    EXPECT_EQ(service_->RoomCount(), 6u);
}

TEST_F(RoomServiceTest, GreetingsAnOwnerCannotAffordWaitForItsAnswerToOurAsk) {
    script_ = {9};
    Send(kAnn, "100", 1);   // 52 bytes in, 32 back: 20 left, enough for one greeting of 15
    const Phone far = MakePhone("200.200.200.200,65000", "10.0.0.7,12128");
    EXPECT_EQ(TextsTo(Send(kBob, "1101.B222.2222.2222", 1), kAnn.seen), std::vector<std::string>{"1125.6.7.8,6000"});
    auto out = Send(far, "1101.B222.2222.2222", 1);
    EXPECT_EQ(TextsTo(out, kAnn.seen), std::vector<std::string>{"100"});   // the greeting waits
    EXPECT_EQ(service_->Counters().roomsJoined, 2u);
    out = Send(kAnn, "101A", 1);
    EXPECT_EQ(TextsTo(out, kAnn.seen), std::vector<std::string>{"112200.200.200.200,65000"});
    ExpectNoAmplification();
}

TEST_F(RoomServiceTest, BadTagsGoUnansweredAndMalformedRequestsGetOneRefusalASecond) {
    std::string datagram = *BuildServiceRequest(kKeys, {0, "10.0.0.1", 12128, "000"}, 300);
    datagram[0] = datagram[0] == 'a' ? 'b' : 'a';
    EXPECT_TRUE(Raw(kAnn.seen, datagram).empty());          // nothing is known of who sent it
    EXPECT_TRUE(Raw(kAnn.seen, datagram).empty());
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "999"), kAnn.seen), "-98");   // the right tag on no body we know
    EXPECT_TRUE(Send(kAnn, "999").empty());                  // within the second: nothing
    Advance(1);
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "999"), kAnn.seen), "-98");
    EXPECT_TRUE(Raw(kBob.seen, "x").empty());
    const RoomCounters c = service_->Counters();
    EXPECT_EQ(c.badTags, 2u);
    EXPECT_EQ(c.malformed, 4u);
    EXPECT_EQ(service_->SearcherCount(), 0u);
    EXPECT_EQ(service_->TrackedSources(), 2u) << "only Ann's address and endpoint, from her tagged requests";
    ExpectNoAmplification();
}

// Datagrams that fail the tag in a victim's name (its address, its port and others of it) cost
// it nothing: its own search is answered as if they had never come, and nothing goes to it for them.
TEST_F(RoomServiceTest, ForgedGarbageInAVictimsNameNeitherSilencesNorAnswersIt) {
    std::string forged = *BuildServiceRequest(kKeys, {0, "10.0.0.1", 12128, "000"}, 300);
    forged[5] = forged[5] == 'a' ? 'b' : 'a';
    const std::string noise = "garbage of the length of a request, that no tag can match at all";
    for (int i = 0; i < 300; ++i) {
        const Endpoint at{kAnn.seen.address, static_cast<uint16_t>(i % 3 == 0 ? kAnn.seen.port : 20000 + i)};
        EXPECT_TRUE(Raw(at, i % 2 ? forged : noise).empty()) << i;
    }
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "000"), kAnn.seen), "001");
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "001A"), kAnn.seen), "002");
    EXPECT_EQ(service_->Counters().refusals, 0u);
    EXPECT_EQ(service_->Counters().badTags + service_->Counters().malformed, 300u);
}

TEST_F(RoomServiceTest, ASourceOverItsRateGetsOneRefusalThenSilenceUntilTheCoolDownEnds) {
    std::vector<std::string> answers;
    for (int i = 0; i < 25; ++i) {
        const auto out = Send(kAnn, "000");
        answers.push_back(out.empty() ? "" : out[0].text);
    }
    for (int i = 0; i < 20; ++i) EXPECT_NE(answers[i], "") << i;
    EXPECT_EQ(answers[20], "-99");
    for (int i = 21; i < 25; ++i) EXPECT_EQ(answers[i], "") << i;
    EXPECT_EQ(service_->Counters().refusals, 5u);
    // Another address is not affected, and is never paired with the silenced one's searcher.
    EXPECT_EQ(OnlyTextTo(Send(kBob, "000"), kBob.seen), "001");
    Advance(1);
    EXPECT_EQ(OnlyTextTo(Send(kBob, "000"), kBob.seen), "001");
    Advance(8);
    EXPECT_TRUE(Send(kAnn, "000").empty());
    Advance(1.5);
    EXPECT_FALSE(Send(kAnn, "000").empty());
}

// A flood of a phone's own requests, replayed byte for byte from many ports of one address while
// two phones search: the replays that get in before the address breaks its rate become searchers
// that never poll again, and no phone is paired with one of them.
TEST_F(RoomServiceTest, ReplaysFromAFloodingAddressNeverTakeAPhonesMatch) {
    const std::string replayed = *BuildServiceRequest(kKeys, {0, "10.0.0.1", 12128, "000"}, 300);
    const std::string replayedAck = *BuildServiceRequest(kKeys, {0, "10.0.0.1", 12128, "001A"}, 301);
    constexpr uint32_t kFlooder = 0x1E000001u;
    std::vector<std::string> toFlooders;
    auto keep = [&](const std::vector<Outgoing>& out) {
        for (const Outgoing& o : out)
            if (o.to.address == kFlooder) toFlooders.push_back(o.text);
    };
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "000"), kAnn.seen), "001");
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "001A"), kAnn.seen), "002");
    std::vector<Endpoint> flooders;
    // (Bob below acknowledges at his first poll, as a phone does.)
    for (uint16_t port = 1000; port < 1040; ++port) {
        flooders.push_back({kFlooder, port});
        keep(Raw(flooders.back(), port % 2 ? replayed : replayedAck));
        keep(Raw(flooders.back(), port % 2 ? replayedAck : replayed));
    }
    EXPECT_GT(service_->SearcherCount(), 2u);   // the replays did get in
    keep(Send(kBob, "000"));
    keep(Send(kBob, "001A"));
    for (int poll = 0; poll < 4; ++poll) {
        Advance(0.5);
        for (const Endpoint& f : flooders) keep(Raw(f, replayed));   // silenced: they cannot poll again
        keep(Send(kAnn, "000"));
        keep(Send(kBob, "000"));
    }
    ASSERT_EQ(service_->Counters().pairsMade, 1u);
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.back().substr(0, events_.back().find(" seed=")), "pair host=1.2.3.4,5000 guest=5.6.7.8,6000");
    EXPECT_TRUE(OnlyTextTo(Send(kBob, "000"), kBob.seen).starts_with("0040&1&"));
    for (const std::string& text : toFlooders) EXPECT_FALSE(text.starts_with("004")) << text;
    ExpectNoAmplification();
}

class CappedRoomServiceTest : public RoomServiceTest {
protected:
    static RoomServiceConfig Small() {
        RoomServiceConfig c;
        c.quickMatch.maxSearchers = 50;
        c.quickMatch.perAddress = 3;
        c.rooms.maxRooms = 20;
        c.rooms.keptForNew = 5;
        c.sources.maxAddresses = 200;
        c.sources.maxEndpoints = 300;
        return c;
    }
    CappedRoomServiceTest() : RoomServiceTest(Small()) {}
};

TEST_F(CappedRoomServiceTest, AFloodFromManySourcesStaysWithinTheCaps) {
    for (uint32_t i = 0; i < 5000; ++i) {
        const Phone p{{0x0C000000u + i / 4, static_cast<uint16_t>(1000 + i % 4)}, kAnn.reported};
        Send(p, i % 3 == 0 ? "100" : "000", i % 3 == 0 ? 1 : 0);
        Raw({0x0D000000u + i, 1}, "garbage that is not a request at all, but long enough");
        EXPECT_LE(service_->SearcherCount(), 50u);
        EXPECT_LE(service_->RoomCount(), 20u);
        EXPECT_LE(service_->TrackedSources(), 500u);
    }
    EXPECT_GT(service_->Counters().refusals, 0u);
    ExpectNoAmplification();
}

// 1,100 addresses create 4 rooms each at one moment, as owners that never answer (forged, or gone).
// A new address still gets a room, the flood's rooms are gone within a minute, and an owner that
// answers our asks keeps its room however long it waits for its guests.
TEST_F(RoomServiceTest, ARoomTableFloodLeavesRoomForNewOwnersAndItsRoomsGoWithinAMinute) {
    for (uint32_t a = 0; a < 1100; ++a)
        for (uint16_t port = 1; port <= 4; ++port) Send({{0x30000000u + a * 256, port}, kDee.reported}, "100", 1);
    EXPECT_LT(service_->RoomCount(), 300u) << "creation is bounded over all addresses";
    now_ += 1;   // the overall rate refills for whoever asks next
    const std::string created = OnlyTextTo(Send(kAnn, "100", 1), kAnn.seen);
    ASSERT_TRUE(created.starts_with("102")) << created;
    const std::string id = ParseRoomCreated(created.substr(3))->roomId;
    ticked_.clear();
    for (int second = 0; second < 60; ++second) {
        Advance(1);
        for (const Outgoing& o : ticked_)
            if (o.to == kAnn.seen) Send(kAnn, "101A", 1);   // the owner's game answers each ask
        ticked_.clear();
    }
    EXPECT_EQ(service_->RoomCount(), 1u) << "only the room whose owner answers is left";
    for (int second = 0; second < 300; ++second) {
        Advance(1);
        for (const Outgoing& o : ticked_)
            if (o.to == kAnn.seen) Send(kAnn, "101A", 1);
        ticked_.clear();
    }
    EXPECT_EQ(OnlyTextTo(Send(kBob, "110" + id, 1), kBob.seen), "1101.2.3.4,5000") << "kept alive for six minutes";
    // The table is open to anyone again.
    EXPECT_TRUE(OnlyTextTo(Send(kCid, "100", 1), kCid.seen).starts_with("102"));
    ExpectNoAmplification();
}

// The last rooms of a full table are only for addresses that own none yet.
TEST_F(CappedRoomServiceTest, TheLastRoomsAreKeptForAddressesThatOwnNone) {
    for (uint32_t a = 0; a < 15; ++a) {
        const Endpoint owner{0x31000000u + a, 1};
        ASSERT_TRUE(OnlyTextTo(Send({owner, kDee.reported}, "100", 1), owner).starts_with("102")) << a;
    }
    // The address's own rate allows another room, but the last five are kept for newcomers.
    EXPECT_EQ(OnlyTextTo(Send({{0x31000000u, 2}, kDee.reported}, "100", 1), {0x31000000u, 2}), "103");
    EXPECT_TRUE(OnlyTextTo(Send(kAnn, "100", 1), kAnn.seen).starts_with("102"));
}

// Guessing: 4,000 sources try ids of the right form as fast as their own rates allow. Only the
// capped number of unknown ids a second is looked up over all of them; at that rate, with a
// full table's every room a hit, finding one takes far longer than years.
TEST_F(RoomServiceTest, GuessesAreLookedUpAtTheServicesCapAndAnIdHoldsFiftyNineBits) {
    const std::string created = OnlyTextTo(Send(kAnn, "100", 1), kAnn.seen);
    const std::string id = ParseRoomCreated(created.substr(3))->roomId;
    ASSERT_EQ(id.size(), 16u) << id;   // 1.XXXX.XXXX.XXXX
    std::mt19937_64 guesses(99);
    int lookedUp = 0, sent = 0;
    const double start = now_;
    for (int round = 0; round < 40; ++round) {   // 10 s, 1,600 guesses a second, each source one in 2.5 s
        for (uint32_t source = 0; source < 4000; ++source) {
            if ((source + round) % 10 != 0) continue;
            const Phone guesser{{0x40000000u + source, 1000}, kBob.reported};
            const auto before = service_->Counters().joinsRefused;
            Send(guesser, "110" + MakeRoomId(1, guesses()), 1);
            ++sent;
            if (service_->Counters().joinsRefused == before) ++lookedUp;
        }
        Advance(0.25);
    }
    const RoomLimits limits;
    EXPECT_LE(lookedUp, limits.failedJoinBurst + limits.failedJoinsPerSecond * (now_ - start) + 1) << "of " << sent;
    EXPECT_GT(lookedUp, 0);
    // Bits of an id, and the years a guesser at the cap needs for one live room of a full table.
    const double bits = kRoomIdGroups * kRoomIdGroupLength * std::log2(double(kRoomIdSymbols.size()));
    EXPECT_GT(bits, 59.4);
    const double years = std::pow(2.0, bits) / double(RoomLimits{}.maxRooms) / limits.failedJoinsPerSecond / (365.25 * 86400);
    EXPECT_GT(years, 10000.0);
    Advance(3);   // the cap refills: the owner's friend gets in, whatever case it types
    std::string typed = id;
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(OnlyTextTo(Send(kBob, "110" + typed, 1), kBob.seen), "1101.2.3.4,5000");
}

// 16,000 endpoints on 1,000 addresses of four networks keep polling "000" every 3.3 s (never
// acknowledging) while 20 phones, each on its own address elsewhere, search as the game does.
// Every phone is admitted and paired with another phone within 3 s of its first request.
TEST_F(RoomServiceTest, SearchersFromManyEndpointsLeaveRoomAndTheirTurnToPhones) {
    struct Flooder {
        Endpoint at;
        double next;
    };
    std::vector<Flooder> flooders;
    for (uint32_t a = 0; a < 1000; ++a)
        for (uint16_t p = 0; p < 16; ++p)
            flooders.push_back({{0x50000000u + a, static_cast<uint16_t>(1000 + p)}, now_ + (a * 16 + p) % 33 * 0.1});
    struct Searching {
        Phone phone;
        double started = 0, next = 0, paired = -1;
        bool acked = false;
        std::string partner;
    };
    std::vector<Searching> phones;
    for (uint32_t i = 0; i < 20; ++i) {
        Searching& p = phones.emplace_back();
        p.phone = {{0x60000000u + i * 0x10000u, 12128}, {0x0A000000u + i, 12128}};
        p.started = p.next = now_ + 3 + i * 0.13;
    }
    int refusedPhones = 0;
    const double end = now_ + 12;
    while (now_ < end) {
        for (Flooder& f : flooders) {
            if (f.next > now_) continue;
            Send({f.at, kAnn.reported}, "000");
            f.next += 3.3;
        }
        for (Searching& p : phones) {
            if (p.paired >= 0 || p.next > now_) continue;
            for (const std::string& text : TextsTo(Send(p.phone, "000"), p.phone.seen)) {
                if (text == "-98" || text == "-99") ++refusedPhones;
                if (text == "001" && !p.acked) {
                    Send(p.phone, "001A");
                    p.acked = true;
                }
            }
            p.next = now_ + 2;
        }
        // Pushed match texts: who got a "004" and when.
        for (Searching& p : phones) {
            if (p.paired >= 0) continue;
            const auto last = received004_.find(p.phone.seen);
            if (last != received004_.end()) {
                p.paired = now_;
                p.partner = last->second;
            }
        }
        Advance(0.05);
    }
    EXPECT_EQ(refusedPhones, 0);
    std::set<uint32_t> phoneAddresses;
    for (const Searching& p : phones) phoneAddresses.insert(p.phone.seen.address);
    for (const Searching& p : phones) {
        SCOPED_TRACE(FormatEndpointText(p.phone.seen));
        ASSERT_GE(p.paired, 0) << "never paired";
        EXPECT_LE(p.paired - p.started, 3.0);
        const auto match = ParseMatchFound(p.partner.substr(3));
        ASSERT_TRUE(match);
        for (const Endpoint& peer : match->peers) EXPECT_TRUE(phoneAddresses.count(peer.address)) << "paired with a flooder";
    }
    ExpectNoAmplification();
}

// Whatever mix of requests arrives, no endpoint is ever sent more bytes than it sent.
TEST_F(RoomServiceTest, NoEndpointIsSentMoreThanItSentUnderARandomMix) {
    std::vector<Phone> phones;
    for (uint32_t i = 0; i < 12; ++i)
        phones.push_back({{0x14000000u + i / 3, static_cast<uint16_t>(2000 + i)}, {0x0A000000u + i, 12128}});
    std::vector<std::string> roomIds;
    const char* bodies[] = {"000", "001A", "100", "101A", "110"};
    for (int step = 0; step < 3000; ++step) {
        const Phone& p = phones[rng_() % phones.size()];
        std::string body = bodies[rng_() % 5];
        if (body == "110") body += roomIds.empty() ? "1.000000" : roomIds[rng_() % roomIds.size()];
        for (const Outgoing& o : Send(p, body, body[0] == '1' ? 1 : 0))
            if (o.text.starts_with("102")) roomIds.push_back(ParseRoomCreated(o.text.substr(3))->roomId);
        if (step % 10 == 0) Advance(0.7);
    }
    EXPECT_GT(service_->Counters().pairsMade, 0u);
    EXPECT_GT(service_->Counters().roomsJoined, 0u);
    ExpectNoAmplification();
}

}  // namespace
}  // namespace ts
