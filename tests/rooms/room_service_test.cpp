// The room service's logic on a stepped clock and a scripted random source: pairing order and
// the "004" bodies, the shared-address rule, expiry, rooms and greetings, rate limits, caps and
// the bound on what any endpoint is sent.
#include "rooms/room_service.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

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
        for (const Outgoing& o : out) sentTo_[o.to] += o.text.size();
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
        service_->Tick(now_);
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
    std::map<Endpoint, size_t, EndpointLess> sentTo_, received_;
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
    Send(kCid, "000");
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
    EXPECT_EQ(created, "1021.000042,1.2.3.4,5000");
    const auto room = ParseRoomCreated(SplitServiceReply(created)->body);
    ASSERT_TRUE(room);

    auto out = Send(kBob, "110" + room->roomId, 1);
    EXPECT_EQ(OnlyTextTo(out, kBob.seen), "1101.2.3.4,5000");
    EXPECT_EQ(OnlyTextTo(out, kAnn.seen), "1125.6.7.8,6000");
    for (const std::string& id : std::vector<std::string>{"1.000043", "1.00004", "", "1.000042&", std::string(40, '1')})
        EXPECT_EQ(OnlyTextTo(Send(kCid, "110" + id, 1), kCid.seen), "111") << id;

    Advance(29 * 60);
    EXPECT_EQ(OnlyTextTo(Send(kCid, "110" + room->roomId, 1), kCid.seen), "110" "1.2.3.4,5000");   // a join renews
    Advance(29 * 60);
    EXPECT_EQ(service_->RoomCount(), 1u);
    Advance(2 * 60);
    EXPECT_EQ(service_->RoomCount(), 0u);
    EXPECT_EQ(OnlyTextTo(Send(kDee, "110" + room->roomId, 1), kDee.seen), "111");
    const RoomCounters c = service_->Counters();
    EXPECT_EQ(c.roomsCreated, 1u);
    EXPECT_EQ(c.roomsJoined, 2u);
    EXPECT_EQ(c.roomsExpired, 1u);
    EXPECT_EQ(events_.back(), "room_expired id=1.000042");
}

TEST_F(RoomServiceTest, AJoinerBehindTheOwnersAddressIsGivenTheLocalEndpoints) {
    const Phone owner = MakePhone("8.8.8.8,40001", "192.168.1.2,12128");
    const Phone guest = MakePhone("8.8.8.8,40002", "192.168.1.3,12129");
    script_ = {1};
    Send(owner, "100", 1);
    const auto out = Send(guest, "1101.000001", 1);
    EXPECT_EQ(OnlyTextTo(out, guest.seen), "110192.168.1.2,12128");
    EXPECT_EQ(OnlyTextTo(out, owner.seen), "112192.168.1.3,12129");
}

TEST_F(RoomServiceTest, RoomIdsAreUniqueAndTheTableRefusesWhenFull) {
    script_ = {5, 5, 7};
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "100", 1), kAnn.seen), "1021.000005,1.2.3.4,5000");
    EXPECT_EQ(OnlyTextTo(Send(kBob, "100", 1), kBob.seen), "1021.000007,5.6.7.8,6000");   // 5 was taken
    script_.assign(16, 5);
    EXPECT_EQ(OnlyTextTo(Send(kCid, "100", 1), kCid.seen), "103");
    // One public address owns a few rooms at most; a new room from the same endpoint replaces its last.
    for (uint16_t port = 1; port <= 4; ++port)
        EXPECT_TRUE(OnlyTextTo(Send({{0x0B000001u, port}, kDee.reported}, "100", 1), {0x0B000001u, port}).starts_with("102"));
    EXPECT_EQ(OnlyTextTo(Send({{0x0B000001u, 5}, kDee.reported}, "100", 1), {0x0B000001u, 5}), "103");
    EXPECT_TRUE(OnlyTextTo(Send({{0x0B000001u, 4}, kDee.reported}, "100", 1), {0x0B000001u, 4}).starts_with("102"));
    EXPECT_EQ(service_->RoomCount(), 6u);
}

TEST_F(RoomServiceTest, GreetingsAnOwnerCannotAffordWaitForItsAnswerToOurAsk) {
    script_ = {9};
    Send(kAnn, "100", 1);   // 52 bytes in, 25 back: 27 left, enough for one greeting of 15
    const Phone far = MakePhone("200.200.200.200,65000", "10.0.0.7,12128");
    EXPECT_EQ(TextsTo(Send(kBob, "1101.000009", 1), kAnn.seen), std::vector<std::string>{"1125.6.7.8,6000"});
    auto out = Send(far, "1101.000009", 1);
    EXPECT_EQ(TextsTo(out, kAnn.seen), std::vector<std::string>{"100"});   // the greeting waits
    EXPECT_EQ(service_->Counters().roomsJoined, 2u);
    out = Send(kAnn, "101A", 1);
    EXPECT_EQ(TextsTo(out, kAnn.seen), std::vector<std::string>{"112200.200.200.200,65000"});
    ExpectNoAmplification();
}

TEST_F(RoomServiceTest, BadTagsAndMalformedRequestsGetOneRefusalASecond) {
    std::string datagram = *BuildServiceRequest(kKeys, {0, "10.0.0.1", 12128, "000"}, 300);
    datagram[0] = datagram[0] == 'a' ? 'b' : 'a';
    EXPECT_EQ(OnlyTextTo(Raw(kAnn.seen, datagram), kAnn.seen), "-98");
    EXPECT_TRUE(Raw(kAnn.seen, datagram).empty());          // within the second: nothing
    EXPECT_TRUE(Send(kAnn, "999").empty());                  // an unknown body, also within it
    Advance(1);
    EXPECT_EQ(OnlyTextTo(Send(kAnn, "999"), kAnn.seen), "-98");
    EXPECT_TRUE(Raw(kBob.seen, "x").empty());                // one byte cannot pay for three
    const RoomCounters c = service_->Counters();
    EXPECT_EQ(c.badTags, 2u);
    EXPECT_EQ(c.malformed, 3u);
    EXPECT_EQ(service_->SearcherCount(), 0u);
    ExpectNoAmplification();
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
    for (uint16_t port = 1000; port < 1040; ++port) {
        flooders.push_back({kFlooder, port});
        keep(Raw(flooders.back(), port % 2 ? replayed : replayedAck));
        keep(Raw(flooders.back(), port % 2 ? replayedAck : replayed));
    }
    EXPECT_GT(service_->SearcherCount(), 2u);   // the replays did get in
    keep(Send(kBob, "000"));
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
