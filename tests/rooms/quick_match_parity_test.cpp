// One quick-match rule, two tables: each case is a list of timed requests run through the room
// service twice, once on its in-memory tables and once on the Redis tables (a private
// redis-server whose script takes the test's clock), and every reply of the two runs must be
// the same text. Each case also lists what the rule answers, so the two cannot agree on a
// wrong reply. Requests at the same millisecond are one batch for Redis.
#include "rooms/redis_process.h"
#include "rooms/redis_tables.h"
#include "rooms/room_service.h"
#include "support/temp_dir.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ts {
namespace {

const WireKeys kKeys("Abc123Xyz90", 0x7A5B3C1Du);
constexpr uint64_t kSeed = 4242;           // every draw: both tables write the same seed
constexpr int64_t kStartMs = 1'000'000;    // the clock of a case's first request

struct Phone {
    std::string name;
    Endpoint seen, reported;
};

Phone MakePhone(const char* name, const char* seen, const char* reported) {
    return {name, *ParseEndpointText(seen), *ParseEndpointText(reported)};
}

// h1..h3 share one public address (one router); the others each have their own.
const std::vector<Phone> kPhones = {
    MakePhone("ann", "1.2.3.4,5000", "10.0.0.1,12128"),     MakePhone("bob", "5.6.7.8,6000", "10.0.0.2,12128"),
    MakePhone("cid", "9.9.9.1,7000", "10.0.0.3,12128"),     MakePhone("dee", "9.9.9.2,7000", "10.0.0.4,12128"),
    MakePhone("fay", "9.9.9.3,7000", "10.0.0.5,12128"),     MakePhone("eve", "30.0.0.1,1000", "10.0.0.6,12128"),
    MakePhone("h1", "8.8.8.8,40001", "192.168.1.2,12128"), MakePhone("h2", "8.8.8.8,40002", "192.168.1.3,12128"),
    MakePhone("h3", "8.8.8.8,40003", "192.168.1.4,12128"),
};

const Phone& Named(const std::string& name) {
    for (const Phone& p : kPhones)
        if (p.name == name) return p;
    ADD_FAILURE() << "no phone " << name;
    return kPhones[0];
}

// A phone's name for an endpoint: as the service sees it, or with "~" as the phone reported it.
std::string NameOf(const Endpoint& e) {
    for (const Phone& p : kPhones) {
        if (p.seen == e) return p.name;
        if (p.reported == e) return p.name + "~";
    }
    return FormatEndpointText(e);
}

// "004 ann,bob #1" for a match text: the list by name and the addressee's index.
std::string Short(const std::string& text) {
    if (!text.starts_with("004")) return text;
    const auto match = ParseMatchFound(text.substr(3));
    if (!match) return "unreadable " + text;
    std::string s = "004 ";
    for (size_t i = 0; i < match->peers.size(); ++i) {
        if (i > 0) s += ',';
        s += NameOf(match->peers[i]);
    }
    s += fmt::format(" #{}", match->myIndex);
    if (match->seed != std::to_string(kSeed)) s += " seed " + match->seed;
    return s;
}

struct Request {
    int ms;                  // after the case's start
    const char* from;
    const char* body;        // "000", "001A", or a room request ("$" stands for the last room id handed out);
                             // empty: resend `replayOf`'s last datagram, byte for byte
    const char* replayOf = nullptr;
};

struct Case {
    const char* name;
    std::vector<Request> requests;
    std::vector<std::string> replies;   // "ms to reply", in the order they are sent
    QuickMatchLimits limits{};
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = [] {
        std::vector<Case> c;
        c.push_back({"ALoneSearcherIsQueuedAcknowledgedAndWaits",
                     {{0, "ann", "000"}, {50, "ann", "001A"}, {2050, "ann", "000"}, {4050, "ann", "000"}},
                     {"0 ann 001", "50 ann 002", "2050 ann 002", "4050 ann 002"}});
        c.push_back({"TwoAtOnceWaitASecondThenTheSecondToPollAgainPairsThem",
                     {{0, "ann", "000"}, {0, "bob", "000"}, {50, "ann", "001A"}, {50, "bob", "001A"},
                      {2050, "ann", "000"}, {2050, "bob", "000"}, {2100, "ann", "001A"}},
                     {"0 ann 001", "0 bob 001", "50 ann 002", "50 bob 002", "2050 ann 002", "2050 ann 004 ann,bob #0",
                      "2050 bob 004 ann,bob #1", "2100 ann 004 ann,bob #0"}});
        c.push_back({"TwoASecondApartPairWhenTheLaterHasPolledAgain",
                     {{0, "ann", "000"}, {50, "ann", "001A"}, {1000, "bob", "000"}, {1050, "bob", "001A"},
                      {2050, "ann", "000"}, {3050, "bob", "000"}},
                     {"0 ann 001", "50 ann 002", "1000 bob 001", "1050 bob 002", "2050 ann 002",
                      "3050 ann 004 ann,bob #0", "3050 bob 004 ann,bob #1"}});
        // Eve resends Ann's requests from her own address once each: a searcher that never
        // polls again, which must not take Ann's or Bob's match.
        c.push_back({"AReplayedSearchIsQueuedButNeverPaired",
                     {{0, "ann", "000"}, {10, "eve", "", "ann"}, {50, "ann", "001A"}, {60, "eve", "", "ann"},
                      {500, "bob", "000"}, {550, "bob", "001A"}, {2050, "ann", "000"}, {2550, "bob", "000"}},
                     {"0 ann 001", "10 eve 001", "50 ann 002", "60 eve 002", "500 bob 001", "550 bob 002",
                      "2050 ann 002", "2550 ann 004 ann,bob #0", "2550 bob 004 ann,bob #1"}});
        // Ann settles at 2050 and stops polling: she is gone at 8050 sharp.
        c.push_back({"ASilentSearcherIsGoneAtItsTimeNeverPairedAndSearchesAnewAfter",
                     {{0, "ann", "000"}, {50, "ann", "001A"}, {2050, "ann", "000"}, {5000, "bob", "000"},
                      {5050, "bob", "001A"}, {8050, "bob", "000"}, {8100, "ann", "000"}, {8150, "ann", "001A"},
                      {9100, "ann", "000"}},
                     {"0 ann 001", "50 ann 002", "2050 ann 002", "5000 bob 001", "5050 bob 002", "8050 bob 002",
                      "8100 ann 001", "8150 ann 002", "9100 bob 004 bob,ann #0", "9100 ann 004 bob,ann #1"}});
        c.push_back({"ASilentSearcherIsStillPairedAMillisecondBeforeItsTime",
                     {{0, "ann", "000"}, {50, "ann", "001A"}, {2050, "ann", "000"}, {5000, "bob", "000"},
                      {5050, "bob", "001A"}, {8049, "bob", "000"}},
                     {"0 ann 001", "50 ann 002", "2050 ann 002", "5000 bob 001", "5050 bob 002",
                      "8049 ann 004 ann,bob #0", "8049 bob 004 ann,bob #1"}});
        // Two places behind 8.8.8.8: a pairing holds both until it ends at 11050.
        c.push_back({"ThePerAddressBoundCountsPairedSearchersUntilTheirPairingEnds",
                     {{0, "h1", "000"}, {0, "h2", "000"}, {0, "h3", "000"}, {50, "h1", "001A"}, {50, "h2", "001A"},
                      {1050, "h1", "000"}, {1050, "h2", "000"}, {1100, "h3", "000"}, {11049, "h1", "000"},
                      {11050, "h3", "000"}, {11050, "h1", "000"}, {11050, "h2", "000"}},
                     {"0 h1 001", "0 h2 001", "0 h3 -98", "50 h1 002", "50 h2 002", "1050 h1 002",
                      "1050 h1 004 h1~,h2~ #0", "1050 h2 004 h1~,h2~ #1", "1100 h3 -98", "11049 h1 004 h1~,h2~ #0",
                      "11050 h3 001", "11050 h1 001", "11050 h2 -98"},
                     {.perAddress = 2}});
        c.push_back({"TheOverallBoundFreesAPlaceAtItsTime",
                     {{0, "ann", "000"}, {0, "bob", "000"}, {0, "cid", "000"}, {5999, "cid", "000"},
                      {6000, "cid", "000"}},
                     {"0 ann 001", "0 bob 001", "0 cid -98", "5999 cid -98", "6000 cid 001"},
                     {.maxSearchers = 2}});
        // Cid settles first though Ann and Bob searched before him; three settle in one batch
        // at 2150: the first two pair, the third waits.
        c.push_back({"SearchersPairInTheOrderTheySettledAndTheEarlierHosts",
                     {{0, "ann", "000"},    {50, "ann", "001A"}, {100, "bob", "000"},  {150, "bob", "001A"},
                      {200, "cid", "000"},  {250, "cid", "001A"}, {300, "dee", "000"}, {350, "dee", "001A"},
                      {400, "fay", "000"},  {450, "fay", "001A"}, {1300, "cid", "000"}, {2050, "ann", "000"},
                      {2150, "bob", "000"}, {2150, "dee", "000"}, {2150, "fay", "000"}},
                     {"0 ann 001", "50 ann 002", "100 bob 001", "150 bob 002", "200 cid 001", "250 cid 002",
                      "300 dee 001", "350 dee 002", "400 fay 001", "450 fay 002", "1300 cid 002",
                      "2050 cid 004 cid,ann #0", "2050 ann 004 cid,ann #1", "2150 bob 002", "2150 bob 004 bob,dee #0",
                      "2150 dee 004 bob,dee #1", "2150 fay 002"}});
        c.push_back({"APairingIsAnsweredAgainUntilItsTimeThenThePhonesSearchAnew",
                     {{0, "ann", "000"}, {0, "bob", "000"}, {50, "ann", "001A"}, {50, "bob", "001A"},
                      {1050, "ann", "000"}, {1050, "bob", "000"}, {6000, "bob", "000"}, {11049, "ann", "001A"},
                      {11050, "ann", "000"}, {11050, "bob", "000"}, {11100, "ann", "001A"}, {11100, "bob", "001A"},
                      {12050, "ann", "000"}, {12060, "bob", "000"}},
                     {"0 ann 001", "0 bob 001", "50 ann 002", "50 bob 002", "1050 ann 002", "1050 ann 004 ann,bob #0",
                      "1050 bob 004 ann,bob #1", "6000 bob 004 ann,bob #1", "11049 ann 004 ann,bob #0",
                      "11050 ann 001", "11050 bob 001", "11100 ann 002", "11100 bob 002", "12050 ann 002",
                      "12060 ann 004 ann,bob #0", "12060 bob 004 ann,bob #1"}});
        // A searcher that only polls never shows it reads our answers: it is never paired,
        // and the two that acknowledge pair with each other though it came first.
        c.push_back({"ASearcherThatNeverAcknowledgesIsNeverPaired",
                     {{0, "eve", "000"}, {100, "ann", "000"}, {150, "ann", "001A"}, {200, "bob", "000"},
                      {250, "bob", "001A"}, {1100, "eve", "000"}, {2100, "ann", "000"}, {2200, "bob", "000"}},
                     {"0 eve 001", "100 ann 001", "150 ann 002", "200 bob 001", "250 bob 002", "1100 eve 001",
                      "2100 ann 002", "2200 ann 004 ann,bob #0", "2200 bob 004 ann,bob #1"}});
        // cid, dee and fay share a network (9.9.9.0/24) of two places.
        c.push_back({"TheNetworkBoundCountsEveryAddressOfTheNetwork",
                     {{0, "cid", "000"}, {0, "dee", "000"}, {0, "fay", "000"}, {0, "ann", "000"}},
                     {"0 cid 001", "0 dee 001", "0 fay -98", "0 ann 001"},
                     {.perPrefix = 2}});
        // Rooms: an owner that answers our ask keeps its unjoined room past 50 s, and a join
        // gives it the long life; a room whose owner never answers is gone 50 s after its creation.
        c.push_back({"AnUnjoinedRoomLivesOnItsOwnersAnswers",
                     {{0, "ann", "100"}, {16000, "bob", "000"}, {20000, "ann", "101A"}, {65000, "cid", "110$"},
                      {116000, "dee", "110$"}},
                     {"0 ann 1021.VE62.2222.2222,1.2.3.4,5000", "16000 ann 100", "16000 bob 001", "65000 ann 100",
                      "65000 cid 1101.2.3.4,5000", "65000 ann 1129.9.9.1,7000", "116000 ann 100",
                      "116000 dee 1101.2.3.4,5000", "116000 ann 1129.9.9.2,7000"}});
        c.push_back({"AnUnjoinedRoomWhoseOwnerNeverAnswersGoesAtFiftySeconds",
                     {{0, "ann", "100"}, {49999, "bob", "000"}, {50000, "cid", "110$"}},
                     {"0 ann 1021.VE62.2222.2222,1.2.3.4,5000", "49999 ann 100", "49999 bob 001", "50000 cid 111"}});
        return c;
    }();
    return cases;
}

struct Replies {
    std::vector<std::string> texts;   // "ms to text", whole
    std::vector<std::string> shown;   // the same with match texts in short
};

class QuickMatchParityTest : public test::TempDirTest, public ::testing::WithParamInterface<size_t> {
protected:
    const Case& Current() const { return Cases()[GetParam()]; }

    // The case through one room service; with redis, on tables in it whose clock is the case's.
    Replies Run(const test::RedisProcess* redis) {
        RoomServiceConfig config;
        config.quickMatch = Current().limits;
        RoomService service(kKeys, config, [] { return kSeed; });
        int64_t clock = kStartMs;
        std::unique_ptr<RedisTables> tables;
        if (redis) {
            std::string error;
            tables = RedisTables::Open(redis->Target(), config, [] { return kSeed; }, error);
            EXPECT_TRUE(tables) << error;
            if (!tables) return {};
            tables->UseClock([&clock] { return clock; });
            service.UseSharedTables(tables.get());
        }
        Replies replies;
        std::map<std::string, std::string> last;   // each phone's last datagram
        std::string roomId;                        // the last one handed out
        int nonce = 100;
        const auto& requests = Current().requests;
        for (size_t i = 0; i < requests.size();) {
            const int ms = requests[i].ms;
            clock = kStartMs + ms;
            const double now = static_cast<double>(clock) / 1000;
            std::vector<Outgoing> out;
            for (; i < requests.size() && requests[i].ms == ms; ++i) {
                const Request& r = requests[i];
                const Phone& from = Named(r.from);
                std::string datagram;
                if (r.replayOf) {
                    datagram = last[r.replayOf];
                } else {
                    std::string body = r.body;
                    if (body.ends_with('$')) body.replace(body.size() - 1, 1, roomId);
                    const int mode = body.starts_with('1') ? 1 : 0;
                    datagram = *BuildServiceRequest(kKeys, {mode, FormatIPv4(from.reported.address), from.reported.port, body},
                                                    nonce++);
                    last[r.from] = datagram;
                }
                service.Handle({datagram.data(), datagram.size()}, from.seen, now, out);
            }
            service.Complete(now, out);
            for (const Outgoing& o : out) {
                if (o.text.starts_with("102")) roomId = ParseRoomCreated(o.text.substr(3))->roomId;
                replies.texts.push_back(fmt::format("{} {} {}", ms, NameOf(o.to), o.text));
                replies.shown.push_back(fmt::format("{} {} {}", ms, NameOf(o.to), Short(o.text)));
            }
        }
        return replies;
    }
};

TEST_P(QuickMatchParityTest, InMemoryAndRedisGiveTheRulesReplies) {
    const Replies memory = Run(nullptr);
    EXPECT_EQ(memory.shown, Current().replies) << "in memory";
    if (!test::RedisServerInstalled()) GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
    test::RedisProcess redis(dir_);
    ASSERT_TRUE(redis.Start()) << "redis-server did not start on 127.0.0.1:" << redis.Port();
    const Replies shared = Run(&redis);
    EXPECT_EQ(shared.texts, memory.texts) << "the Redis tables against the in-memory ones";
    EXPECT_EQ(shared.shown, Current().replies) << "with Redis";
}

INSTANTIATE_TEST_SUITE_P(Rule, QuickMatchParityTest, ::testing::Range(size_t{0}, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Cases()[info.param].name; });

}  // namespace
}  // namespace ts
