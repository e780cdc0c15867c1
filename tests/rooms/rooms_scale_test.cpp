// Several tapsphere-rooms instances on one private Redis: quick matches and rooms across
// instances, many searchers paired once each, an instance killed under load, Redis lost and
// back, and the start-up choices when Redis cannot be reached.
#include "rooms/redis_process.h"
#include "rooms/rooms_process.h"
#include "support/private_network.h"
#include "support/temp_dir.h"
#include "twoplayer/wire/endpoint_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace ts {
namespace {

using test::kBuildKeys;
using test::RedisProcess;
using test::RoomsProcess;
using test::StartAndReadPort;
using test::TestPhone;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every phone here comes from 127.0.0.1: the per-address limits are raised for them.
std::vector<std::string> InstanceArgs(const RedisProcess& redis, int instance, uint16_t port = 0) {
    return {"--listen", "127.0.0.1:" + std::to_string(port), "--redis", redis.Address(), "--instance",
            std::to_string(instance), "--address-rate", "100000", "--address-searchers", "1000", "--prefix-searchers", "1000"};
}

class RoomsScaleTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (!test::RedisServerInstalled()) GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
        TS_SKIP_WITHOUT_PRIVATE_NETWORK();   // Redis binds a port that was picked free a moment before
        redis_ = std::make_unique<RedisProcess>(dir_);
        ASSERT_TRUE(redis_->Start()) << "redis-server did not start on 127.0.0.1:" << redis_->Port();
    }

    // Starts an instance and returns where it answers; instances that share a port pass it.
    Endpoint StartInstance(int instance, uint16_t port = 0) {
        instances_.push_back(std::make_unique<RoomsProcess>(InstanceArgs(*redis_, instance, port)));
        return StartAndReadPort(*instances_.back());
    }
    // The pairs an instance made, from its last line after SIGTERM.
    int StopAndCountPairs(RoomsProcess& rooms) {
        rooms.Signal(SIGTERM);
        std::string last, line;
        while (!(line = rooms.ReadLine()).empty()) last = line;
        EXPECT_EQ(rooms.Wait(), 0);
        const size_t at = last.find(" pairs=");
        return at == std::string::npos ? -1 : std::stoi(last.substr(at + 7));
    }

    std::unique_ptr<RedisProcess> redis_;
    std::vector<std::unique_ptr<RoomsProcess>> instances_;
};

// A phone searching as the game does, only faster: "000", "001A" after "001", "000" again while
// waiting, and a repeat of the last request whenever 200 ms pass without a match.
struct Searcher {
    explicit Searcher(Endpoint to) : service(to) {}
    TestPhone phone{kBuildKeys};
    Endpoint service;
    Clock::time_point startAt, nextSend;
    bool started = false;
    std::string lastReply;
    std::set<std::string> matches;   // distinct "004" texts: more than one is a second pairing
    bool refusedUnknown = false;

    void Send(Clock::time_point now) {
        phone.Request(service, lastReply == "001" ? "001A" : "000");
        nextSend = now + 200ms;
    }
};

// Runs the searchers until every one has a match or `limit` passes; during(elapsed) is called
// between rounds so a test can act on the run.
void RunSearchers(std::vector<std::unique_ptr<Searcher>>& searchers, std::chrono::milliseconds limit,
                  const std::function<void(Clock::duration)>& during = {}) {
    const auto begin = Clock::now();
    for (;;) {
        const auto now = Clock::now();
        if (during) during(now - begin);
        size_t done = 0;
        std::vector<pollfd> fds;
        for (auto& s : searchers) {
            if (!s->matches.empty()) ++done;
            if (!s->started && now >= s->startAt) s->started = true, s->Send(now);
            else if (s->started && s->matches.empty() && now >= s->nextSend) s->Send(now);
            fds.push_back({s->phone.Descriptor(), POLLIN, 0});
        }
        if (done == searchers.size() || now - begin > limit) return;
        if (poll(fds.data(), fds.size(), 10) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            const std::string reply = searchers[i]->phone.Reply(0);
            if (reply.starts_with("004")) searchers[i]->matches.insert(reply);
            else if (reply == "001" || reply == "002") searchers[i]->lastReply = reply;
            else searchers[i]->refusedUnknown = true;
        }
    }
}

// Every searcher holds exactly one match text, and its partner holds the mirror of it: the same
// seed and list, the other index. So no one was left out and no one was paired twice.
void ExpectPairedOnceEach(const std::vector<std::unique_ptr<Searcher>>& searchers) {
    std::map<uint16_t, MatchFound> byPort;
    for (const auto& s : searchers) {
        ASSERT_EQ(s->matches.size(), 1u) << "port " << s->phone.Local().port << " has " << s->matches.size() << " matches";
        const auto match = ParseMatchFound(s->matches.begin()->substr(3));
        ASSERT_TRUE(match) << *s->matches.begin();
        ASSERT_EQ(match->peers.size(), 2u);
        EXPECT_EQ(match->peers[match->myIndex], s->phone.Local());
        byPort[s->phone.Local().port] = *match;
    }
    for (const auto& [port, match] : byPort) {
        const Endpoint partner = match.peers[1 - match.myIndex];
        ASSERT_TRUE(byPort.count(partner.port)) << "paired with a stranger " << FormatEndpointText(partner);
        const MatchFound& mirror = byPort.at(partner.port);
        EXPECT_EQ(mirror.seed, match.seed);
        EXPECT_EQ(mirror.peers, match.peers);
        EXPECT_EQ(mirror.myIndex, 1 - match.myIndex);
    }
}

TEST_F(RoomsScaleTest, TwoPhonesOnTwoInstancesPairEachAnsweredByItsOwnInstance) {
    const Endpoint first = StartInstance(1), second = StartInstance(2);
    ASSERT_NE(first.port, 0);
    ASSERT_NE(second.port, 0);
    TestPhone ann(kBuildKeys), bob(kBuildKeys);
    ann.Request(first, "000");
    EXPECT_EQ(ann.Reply(), "001");
    ann.Request(first, "001A");
    EXPECT_EQ(ann.Reply(), "002");

    bob.Request(second, "000");
    EXPECT_EQ(bob.Reply(), "001");
    bob.Request(second, "001A");
    EXPECT_EQ(bob.Reply(), "002");
    // Each is paired only once it polls again a second after its first search.
    std::this_thread::sleep_for(1s);
    ann.Request(first, "000");
    EXPECT_EQ(ann.Reply(), "002");
    bob.Request(second, "000");
    Endpoint fromBob, fromAnn;
    const std::string toBob = bob.Reply(3000, &fromBob);
    const std::string toAnn = ann.Reply(3000, &fromAnn);   // pushed through the first instance's channel
    EXPECT_EQ(fromBob, second);
    EXPECT_EQ(fromAnn, first);
    const auto bobMatch = ParseMatchFound(toBob.substr(std::min<size_t>(3, toBob.size())));
    const auto annMatch = ParseMatchFound(toAnn.substr(std::min<size_t>(3, toAnn.size())));
    ASSERT_TRUE(bobMatch) << toBob;
    ASSERT_TRUE(annMatch) << toAnn;
    EXPECT_EQ(annMatch->myIndex, 0);
    EXPECT_EQ(bobMatch->myIndex, 1);
    EXPECT_EQ(annMatch->seed, bobMatch->seed);
    EXPECT_EQ(bobMatch->peers, (std::vector<Endpoint>{ann.Local(), bob.Local()}));

    // A lost push: the next poll, to either instance, brings the same text.
    ann.Request(first, "001A");
    EXPECT_EQ(ann.Reply(), toAnn);
    bob.Request(first, "000");
    EXPECT_EQ(bob.Reply(), toBob);
    EXPECT_EQ(StopAndCountPairs(*instances_[0]) + StopAndCountPairs(*instances_[1]), 1);
}

TEST_F(RoomsScaleTest, ARoomCreatedOnOneInstanceIsJoinedThroughAnother) {
    const Endpoint owners = StartInstance(7), joiners = StartInstance(8);
    TestPhone ann(kBuildKeys), bob(kBuildKeys);
    ann.Request(owners, "100", 1);
    const std::string created = ann.Reply();
    const auto room = ParseRoomCreated(created.substr(std::min<size_t>(3, created.size())));
    ASSERT_TRUE(room) << created;
    EXPECT_TRUE(room->roomId.starts_with("7.")) << room->roomId;

    bob.Request(joiners, "110" + room->roomId, 1);
    Endpoint fromJoiners, fromOwners;
    EXPECT_EQ(bob.Reply(3000, &fromJoiners), "110127.0.0.1," + std::to_string(ann.Local().port));
    EXPECT_EQ(fromJoiners, joiners);
    EXPECT_EQ(ann.Reply(3000, &fromOwners), "112127.0.0.1," + std::to_string(bob.Local().port));
    EXPECT_EQ(fromOwners, owners);   // the owner hears only the instance it talks to

    bob.Request(joiners, "1107.000000x", 1);
    EXPECT_EQ(bob.Reply(), "111");
    bob.Request(owners, "1108." + room->roomId.substr(2), 1);   // another instance's number: no such room
    EXPECT_EQ(bob.Reply(), "111");
}

TEST_F(RoomsScaleTest, AHundredSearchersOverFourInstancesAllPairOnce) {
    std::vector<Endpoint> services;
    for (int i = 1; i <= 4; ++i) services.push_back(StartInstance(i));
    std::vector<std::unique_ptr<Searcher>> searchers;
    const auto now = Clock::now();
    for (int i = 0; i < 100; ++i) {
        searchers.push_back(std::make_unique<Searcher>(services[static_cast<size_t>(i) % services.size()]));
        searchers.back()->startAt = now + std::chrono::milliseconds(i * 5);
    }
    RunSearchers(searchers, 5s);
    ExpectPairedOnceEach(searchers);
    int pairs = 0;
    for (auto& rooms : instances_) pairs += StopAndCountPairs(*rooms);
    EXPECT_EQ(pairs, 50);
}

TEST_F(RoomsScaleTest, OneOfThreeInstancesOnASharedPortKilledMidRunAndThePairingsGoOn) {
    const Endpoint service = StartInstance(1);
    ASSERT_NE(service.port, 0);
    for (int i = 2; i <= 3; ++i) ASSERT_EQ(StartInstance(i, service.port), service);
    std::vector<std::unique_ptr<Searcher>> searchers;
    const auto now = Clock::now();
    for (int i = 0; i < 100; ++i) {
        searchers.push_back(std::make_unique<Searcher>(service));
        searchers.back()->startAt = now + std::chrono::milliseconds(i * 15);
    }
    bool killed = false;
    RunSearchers(searchers, 6s, [&](Clock::duration elapsed) {
        if (!killed && elapsed >= 700ms) {
            instances_[1]->Signal(SIGKILL);
            killed = true;
        }
    });
    EXPECT_TRUE(killed);
    ExpectPairedOnceEach(searchers);

    // Nobody is left in the queue still waiting: whatever it holds has expired.
    std::string error;
    const auto redis = RedisConnection::Open(redis_->Target(), error);
    ASSERT_TRUE(redis) << error;
    const std::string_view range[] = {"ZRANGE", "ts:rooms:qm:queue", "0", "-1"};
    const RedisReplyPtr queue = redis->Command(range);
    ASSERT_TRUE(queue);
    // A searcher's expiry is its score in the table of all searchers; Redis's clock is the tables'.
    const std::string_view time[] = {"TIME"};
    const RedisReplyPtr clock = redis->Command(time);
    ASSERT_TRUE(clock && clock->elements == 2);
    const auto number = [](const redisReply* r) {   // "." whatever the locale
        double v = -1;
        std::from_chars(r->str, r->str + r->len, v);
        return v;
    };
    const double nowMs = number(clock->element[0]) * 1000 + number(clock->element[1]) / 1000;
    for (size_t i = 0; i < queue->elements; ++i) {
        const std::string member(queue->element[i]->str, queue->element[i]->len);
        const std::string_view score[] = {"ZSCORE", "ts:rooms:qm:all", member};
        const RedisReplyPtr expiry = redis->Command(score);
        ASSERT_TRUE(expiry);
        if (expiry->type == REDIS_REPLY_STRING) {
            EXPECT_LE(number(expiry.get()), nowMs) << member << " still waits";
        }
    }
}

TEST_F(RoomsScaleTest, RedisStoppedAndStartedGivesMinus98WhileDownAndServiceAfter) {
    const Endpoint service = StartInstance(1);
    TestPhone ann(kBuildKeys);
    ann.Request(service, "000");
    EXPECT_EQ(ann.Reply(), "001");

    redis_->Stop();
    const auto asked = Clock::now();
    ann.Request(service, "000");
    EXPECT_EQ(ann.Reply(1000), "-98");
    EXPECT_LT(Clock::now() - asked, 1s);   // the receive loop was not held up
    ann.Request(service, "000");
    EXPECT_EQ(ann.Reply(1000), "-98");

    ASSERT_TRUE(redis_->Start());
    std::string reply;
    for (const auto until = Clock::now() + 5s; Clock::now() < until && reply != "001";) {
        ann.Request(service, "000");
        reply = ann.Reply(300);
        if (reply.empty() || reply == "-98") std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(reply, "001");   // a new Redis has forgotten the search: it starts again

    instances_[0]->Signal(SIGTERM);
    std::string last, line;
    while (!(line = instances_[0]->ReadLine()).empty()) last = line;
    EXPECT_NE(last.find("unavailable="), std::string::npos) << last;
    EXPECT_EQ(last.find("unavailable=0"), std::string::npos) << last;
}

class RoomsRedisStartTest : public test::TempDirTest {};

TEST_F(RoomsRedisStartTest, AnUnreachableRedisExitsOneUnlessOptionalAndAPasswordComesFromAFileOnly) {
    TS_SKIP_WITHOUT_PRIVATE_NETWORK();   // "nowhere" and Redis's port are picked free, then used
    const std::string nowhere = "127.0.0.1:" + std::to_string(test::FreeTcpPort());
    RoomsProcess strict({"--listen", "127.0.0.1:0", "--redis", nowhere});
    EXPECT_EQ(strict.Wait(), 1);
    EXPECT_TRUE(strict.ReadError().starts_with("tapsphere-rooms: cannot reach Redis at " + nowhere));

    RoomsProcess optional({"--listen", "127.0.0.1:0", "--redis", nowhere, "--redis-optional"});
    EXPECT_NE(optional.ReadError().find("warning"), std::string::npos);
    const Endpoint service = StartAndReadPort(optional);
    TestPhone ann(kBuildKeys);
    ann.Request(service, "000");
    EXPECT_EQ(ann.Reply(), "001");   // served from its own tables

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--redis"}, {"--redis", "127.0.0.1"}, {"--redis", "127.0.0.1:0"}, {"--redis", "a b:1"},
             {"--redis-optional"}, {"--redis-password-file", PathOf("x")}, {"--address-rate", "0"},
             {"--redis", nowhere, "--redis-password-file", PathOf("missing")}}) {
        RoomsProcess bad(args);
        EXPECT_EQ(bad.Wait(), 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }

    if (!test::RedisServerInstalled()) GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
    RedisProcess redis(dir_, "Pw0rd-of-the-test");
    ASSERT_TRUE(redis.Start());
    std::ofstream(PathOf("right")) << "Pw0rd-of-the-test\n";
    std::ofstream(PathOf("wrong")) << "not-it\n";
    RoomsProcess refused({"--listen", "127.0.0.1:0", "--redis", redis.Address(), "--redis-password-file", PathOf("wrong")});
    EXPECT_EQ(refused.Wait(), 1);
    const std::string why = refused.ReadError();
    EXPECT_NE(why.find("refused the password"), std::string::npos) << why;
    EXPECT_EQ(why.find("not-it"), std::string::npos) << why;
    RoomsProcess accepted({"--listen", "127.0.0.1:0", "--redis", redis.Address(), "--redis-password-file", PathOf("right")});
    const Endpoint shared = StartAndReadPort(accepted);
    ann.Request(shared, "100", 1);
    EXPECT_TRUE(ann.Reply().starts_with("1021.")) << "a room created through the password-protected Redis";
}

}  // namespace
}  // namespace ts
