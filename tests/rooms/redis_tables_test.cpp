// The shared tables on a private Redis, called as the server calls them: a batch started before
// the one before it is read, a PUBLISH between them, batches in flight when Redis stops
// answering, a batch of every kind answered as its requests one at a time, searchers leaving
// at their time, and a batch past one script call's bounds.
#include "rooms/instance_message.h"
#include "rooms/redis_process.h"
#include "rooms/redis_tables.h"
#include "rooms/table_scripts.h"
#include "support/private_network.h"
#include "support/temp_dir.h"
#include "twoplayer/wire/endpoint_text.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <string>
#include <thread>

namespace ts {
namespace {

using Status = TableResult::Status;
using namespace std::chrono_literals;

// Searchers here have acknowledged, as a phone has by its first poll: only they can be paired.
TableOp Search(uint16_t port, bool ack = true) {
    return {TableOp::Kind::Search, {kLoopbackAddress, port}, {kLoopbackAddress, port}, ack, {}};
}
TableOp Create(uint16_t port) {
    return {TableOp::Kind::CreateRoom, {kLoopbackAddress, port}, {kLoopbackAddress, port}, false, {}};
}
TableOp Join(uint16_t port, std::string id) {
    return {TableOp::Kind::JoinRoom, {kLoopbackAddress, port}, {kLoopbackAddress, port}, false, std::move(id)};
}

// Every field of a result, so two runs compare whole and a difference reads plainly.
std::string Describe(const TableResult& r) {
    const auto ep = [](const Endpoint& e) { return FormatEndpointText(e); };
    const auto pairing = [&](const SharedPairing& p) {
        return fmt::format("{}/{}/{}/{}", p.myIndex, p.seed, ep(p.listed[0]), ep(p.listed[1]));
    };
    std::string s = fmt::format("status={} pairing={}", static_cast<int>(r.status), pairing(r.pairing));
    if (r.madePair)
        s += fmt::format(" made host={} guest={} seed={} listed={} here={}{}", ep(r.host), ep(r.guest), r.seed,
                         pairing(r.madePairing), r.hostIsHere, r.guestIsHere);
    return s + fmt::format(" room={} owner={} reported={} instance={}", r.roomId, ep(r.owner), ep(r.ownerReported),
                           r.ownerInstance);
}

class RedisTablesTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (!test::RedisServerInstalled()) GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
        TS_SKIP_WITHOUT_PRIVATE_NETWORK();   // Redis binds a port that was picked free a moment before
        redis_ = std::make_unique<test::RedisProcess>(dir_);
        ASSERT_TRUE(redis_->Start());
        config_.instance = 7;
        // The batch machinery on its own: searchers pair at once. The rule's wait before
        // pairing is quick_match_parity_test's, on the test's clock.
        config_.quickMatch.settle = 0;
        std::string error;
        tables_ = RedisTables::Open(redis_->Target(), config_, [n = uint64_t{0}]() mutable { return ++n; }, error);
        ASSERT_TRUE(tables_) << error;
    }
    RedisReplyPtr Admin(std::span<const std::string_view> command) {
        std::string error;
        const auto c = RedisConnection::Open(redis_->Target(), error);
        return c ? c->Command(command) : nullptr;
    }
    // An empty Redis and new tables whose random numbers start over: a second run draws the
    // same seeds and room ids as the first.
    void Fresh() {
        const std::string_view flush[] = {"FLUSHALL"};
        ASSERT_TRUE(Admin(flush));
        std::string error;
        tables_ = RedisTables::Open(redis_->Target(), config_, [n = uint64_t{0}]() mutable { return ++n; }, error);
        ASSERT_TRUE(tables_) << error;
    }
    std::vector<TableResult> RunOne(const TableOp& op) {
        std::vector<TableResult> results;
        tables_->Run(std::span(&op, 1), results);
        return results;
    }
    // How many script calls Redis has run since it started.
    long ScriptCalls() {
        const std::string_view info[] = {"INFO", "commandstats"};
        const RedisReplyPtr r = Admin(info);
        if (!r || r->type != REDIS_REPLY_STRING) return -1;
        const std::string text(r->str, r->len);
        const size_t at = text.find("cmdstat_evalsha:calls=");
        return at == std::string::npos ? 0 : std::stol(text.substr(at + 22));
    }

    RoomServiceConfig config_;
    std::unique_ptr<test::RedisProcess> redis_;
    std::unique_ptr<RedisTables> tables_;
};

TEST_F(RedisTablesTest, BatchesStartedAheadAnswerInOrderAndAPublishBetweenThemReachesItsChannel) {
    std::string error;
    const auto listener = RedisConnection::Open(redis_->Target(), error);
    ASSERT_TRUE(listener) << error;
    const std::string channel = InstanceChannel(9);
    const std::string_view subscribe[] = {"SUBSCRIBE", channel};
    ASSERT_TRUE(listener->Command(subscribe));

    const std::vector<TableOp> first{Search(5001), Search(5002)}, second{Search(5003), Search(5001, true)};
    tables_->Start(first);
    EXPECT_TRUE(tables_->Notify(9, "hello"));   // its reply comes after the first batch's
    tables_->Start(second);

    std::vector<TableResult> results;
    tables_->Finish(first, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].status, Status::Searching);
    EXPECT_EQ(results[1].status, Status::Paired);
    EXPECT_TRUE(results[1].madePair);
    EXPECT_EQ(results[1].host, first[0].seen);
    EXPECT_EQ(results[1].guest, first[1].seen);
    EXPECT_TRUE(results[1].hostIsHere && results[1].guestIsHere);

    tables_->Finish(second, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].status, Status::Searching);
    EXPECT_EQ(results[1].status, Status::Paired) << "the first searcher asks again and is told its pairing";
    EXPECT_EQ(results[1].pairing.myIndex, 0);

    const RedisReplyPtr message = listener->Read();
    ASSERT_TRUE(message && message->type == REDIS_REPLY_ARRAY && message->elements == 3);
    EXPECT_EQ(std::string_view(message->element[2]->str, message->element[2]->len), "hello");

    tables_->Run(std::vector<TableOp>{Search(5004)}, results);   // the stream is still in step
    EXPECT_EQ(results[0].status, Status::Paired) << "the waiting searcher of the second batch is its match";
}

TEST_F(RedisTablesTest, BatchesInFlightWhenRedisStallsAreUnavailableAndANewConnectionServesAfter) {
    const std::string_view pause[] = {"CLIENT", "PAUSE", "600", "ALL"};
    ASSERT_TRUE(Admin(pause));
    const auto paused = std::chrono::steady_clock::now();
    const std::vector<TableOp> first{Search(6001)}, second{Search(6002), Search(6003)};
    tables_->Start(first);
    tables_->Start(second);
    std::vector<TableResult> results;
    tables_->Finish(first, results);   // the command timeout (250 ms) gives up on the connection
    EXPECT_EQ(results[0].status, Status::Unavailable);
    EXPECT_FALSE(tables_->Connected());
    tables_->Finish(second, results);   // sent on the lost connection: nothing is read for it
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].status, Status::Unavailable);
    EXPECT_EQ(results[1].status, Status::Unavailable);

    std::this_thread::sleep_until(paused + 800ms);   // the pause is over and the back-off too
    tables_->Run(std::vector<TableOp>{Search(6004)}, results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NE(results[0].status, Status::Unavailable);
    EXPECT_TRUE(tables_->Connected());
}

TEST_F(RedisTablesTest, ABatchOfEveryKindAnswersEachRequestAsItsOwnCallWouldOnAFreshRedis) {
    // Two rooms made before, the same way in both runs: the batch joins them.
    const auto setUp = [&] {
        std::vector<TableResult> rooms;
        tables_->Run(std::vector<TableOp>{Create(7001), Create(7002)}, rooms);
        EXPECT_EQ(rooms[0].status, Status::Created);
        EXPECT_EQ(rooms[1].status, Status::Created);
        return std::pair{rooms[0].roomId, rooms[1].roomId};
    };
    ASSERT_NO_FATAL_FAILURE(Fresh());
    const auto [first, second] = setUp();
    const std::vector<TableOp> batch{
        Search(8001),        Search(8002),        Search(8001, true), Join(8100, first), Create(7001),
        Join(8101, first),   Join(8102, second),  Join(8103, "7.ZZZZ.ZZZZ.ZZZZ"), Search(8003, true), Create(7003),
        Create(7004),        Create(7005),        Search(8003),       Search(8004),     Search(8002, true),
    };
    std::vector<TableResult> together;
    tables_->Run(batch, together);
    ASSERT_EQ(together.size(), batch.size());

    ASSERT_NO_FATAL_FAILURE(Fresh());
    EXPECT_EQ(setUp(), std::pair(first, second)) << "the second run draws the same room ids";
    for (size_t i = 0; i < batch.size(); ++i) {
        const std::vector<TableResult> alone = RunOne(batch[i]);
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(Describe(together[i]), Describe(alone[0])) << "request " << i;
    }

    // What those answers are, so the two runs cannot agree on a wrong one.
    const Status expected[] = {Status::Searching,   Status::Paired,  Status::Paired,   Status::Found,    Status::Created,
                               Status::NotFound,  Status::Found,   Status::NotFound, Status::Searching, Status::Created,
                               Status::Created,   Status::Full,    Status::Searching, Status::Paired,  Status::Paired};
    for (size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(together[i].status, expected[i]) << "request " << i;
    EXPECT_TRUE(together[1].madePair && together[1].host == batch[0].seen && together[1].guest == batch[1].seen);
    EXPECT_EQ(together[2].pairing.seed, together[1].seed);
    EXPECT_EQ(together[3].owner, batch[4].seen);
    EXPECT_NE(together[4].roomId, first) << "a new room from the owner closes its last one";
    EXPECT_TRUE(together[13].madePair && together[13].host == batch[8].seen);
    EXPECT_EQ(together[14].pairing.myIndex, 1);
}

TEST_F(RedisTablesTest, ASearcherLeavesAtItsTimeAndItsPlaceUnderTheAddressBoundGoesToTheNext) {
    config_.quickMatch.perAddress = 2;
    config_.quickMatch.silentDrop = 0.3;
    config_.quickMatch.pairingLifetime = 0.3;
    ASSERT_NO_FATAL_FAILURE(Fresh());
    const auto statuses = [&](const std::vector<TableOp>& batch) {
        std::vector<TableResult> results;
        tables_->Run(batch, results);
        std::vector<Status> s;
        for (const TableResult& r : results) s.push_back(r.status);
        return std::pair{s, results};
    };
    const auto count = [&] {
        const std::string key = std::string(kRedisKeyPrefix) + "qm:count";
        const std::string_view get[] = {"HGET", key, "127.0.0.1"};
        const RedisReplyPtr r = Admin(get);
        return r && r->type == REDIS_REPLY_STRING ? std::string(r->str, r->len) : std::string("none");
    };

    // Two from one address pair; while their pairing lasts a third from it is refused.
    EXPECT_EQ(statuses({Search(9600), Search(9601)}).first, (std::vector{Status::Searching, Status::Paired}));
    EXPECT_EQ(statuses({Search(9602)}).first, (std::vector{Status::Full}));
    EXPECT_EQ(count(), "2");

    // The pairing over, both places are free: the refused one comes first, the one paired
    // before is a new searcher behind it.
    std::this_thread::sleep_for(350ms);
    const auto [after, results] = statuses({Search(9602), Search(9600), Search(9601)});
    EXPECT_EQ(after, (std::vector{Status::Searching, Status::Paired, Status::Full}));
    EXPECT_TRUE(results[1].madePair && results[1].host == Search(9602).seen && results[1].guest == Search(9600).seen);
    EXPECT_EQ(count(), "2");

    // A searcher that stops polling is dropped: the next one waits alone, and nothing of the
    // silent one is left once its time has passed.
    std::this_thread::sleep_for(350ms);
    EXPECT_EQ(statuses({Search(9700)}).first, (std::vector{Status::Searching}));
    std::this_thread::sleep_for(350ms);
    EXPECT_EQ(statuses({Search(9701, true)}).first, (std::vector{Status::Searching}));
    const std::string all = std::string(kRedisKeyPrefix) + "qm:all";
    const std::string silent = FormatEndpointText(Search(9700).seen);
    const std::string_view score[] = {"ZSCORE", all, silent};
    const RedisReplyPtr r = Admin(score);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, REDIS_REPLY_NIL) << "the silent searcher was forgotten";
    EXPECT_EQ(count(), "1");
}

// A batch forgets at most 1,024 of the expired; those left are still gone when met: a waiting
// one is not paired, a paired one's answer is not handed out again.
TEST_F(RedisTablesTest, SearchersLeftPastTheForgettingBoundAreStillGoneWhenMet) {
    config_.quickMatch.maxSearchers = 5000;
    config_.quickMatch.perAddress = 5000;
    config_.quickMatch.perPrefix = 5000;
    ASSERT_NO_FATAL_FAILURE(Fresh());
    int64_t clock = 1'000'000;
    tables_->UseClock([&clock] { return clock; });
    // Ann 9800, Carl 9801, Dina 9802, Bob 9803, and a crowd of 1,030 others.
    std::vector<TableOp> crowd;
    for (uint16_t port = 20000; port < 21030; ++port) crowd.push_back(Search(port));
    std::vector<TableResult> results;
    tables_->Run(crowd, results);   // 515 pairings, all ending at +10 s
    clock += 1;
    tables_->Run(std::vector<TableOp>{Search(9801), Search(9802)}, results);   // Carl and Dina pair
    ASSERT_EQ(results[1].status, Status::Paired);
    clock += 4000;
    tables_->Run(std::vector<TableOp>{Search(9800)}, results);                 // Ann waits, alone
    ASSERT_EQ(results[0].status, Status::Searching);

    clock += 6000;   // everyone's time has passed: the crowd's a millisecond before the others'
    tables_->Run(std::vector<TableOp>{Search(9801), Search(9803)}, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].status, Status::Searching) << "Carl's pairing is over: he searches anew";
    EXPECT_EQ(results[1].status, Status::Paired);
    EXPECT_TRUE(results[1].madePair && results[1].host == Search(9801).seen) << "Bob pairs with Carl, not with Ann";
}

TEST_F(RedisTablesTest, ABatchPastOneCallsBoundsIsSplitOverCallsAndAnsweredInOrder) {
    config_.quickMatch.perAddress = 1000;
    config_.quickMatch.perPrefix = 1000;
    config_.rooms.perAddress = 1000;
    ASSERT_NO_FATAL_FAILURE(Fresh());
    std::vector<TableOp> searches;
    for (uint16_t port = 9000; port < 9300; ++port) searches.push_back(Search(port));
    const long before = ScriptCalls();
    std::vector<TableResult> results;
    tables_->Run(searches, results);
    EXPECT_EQ(ScriptCalls() - before, 3) << "300 requests at 128 a call";
    ASSERT_EQ(results.size(), searches.size());
    for (size_t i = 0; i < results.size(); ++i) {
        // In order across the calls: each searcher pairs with the one just before it.
        EXPECT_EQ(results[i].status, i % 2 ? Status::Paired : Status::Searching) << "search " << i;
        if (i % 2) {
            EXPECT_TRUE(results[i].madePair && results[i].host == searches[i - 1].seen) << "search " << i;
        }
    }

    std::vector<TableOp> creates;
    for (uint16_t port = 9300; port < 9500; ++port) creates.push_back(Create(port));
    const long beforeCreates = ScriptCalls();
    tables_->Run(creates, results);
    EXPECT_GT(ScriptCalls() - beforeCreates, 1) << "200 creations, 4 candidate ids each, are more than one call's bytes";
    std::set<std::string> ids;
    for (const TableResult& r : results) {
        EXPECT_EQ(r.status, Status::Created);
        ids.insert(r.roomId);
    }
    EXPECT_EQ(ids.size(), creates.size());
}

TEST_F(RedisTablesTest, ARequestWhoseRedisCallFailsIsUnavailableAloneAndAMalformedBatchChangesNothing) {
    // A searcher's record that cannot be read: the request that meets it fails in Redis.
    const std::string records = std::string(kRedisKeyPrefix) + "qm:rec";
    const std::string broken = FormatEndpointText(Search(9501).seen);
    const std::string_view set[] = {"HSET", records, broken, "x"};
    ASSERT_TRUE(Admin(set));
    std::vector<TableResult> results;
    tables_->Run(std::vector<TableOp>{Search(9500), Search(9501), Search(9502)}, results);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].status, Status::Searching);
    EXPECT_EQ(results[1].status, Status::Unavailable);
    EXPECT_EQ(results[2].status, Status::Paired) << "the request after the failed one still ran";
    EXPECT_TRUE(tables_->Connected()) << "one request's error is not a lost connection";

    // One in the queue whose record turns unreadable leaves the queue and fails no one else.
    ASSERT_NO_FATAL_FAILURE(Fresh());
    ASSERT_EQ(RunOne(Search(9600))[0].status, Status::Searching);
    const std::string queued = FormatEndpointText(Search(9600).seen);
    const std::string_view spoil[] = {"HSET", records, queued, "x"};
    ASSERT_TRUE(Admin(spoil));
    tables_->Run(std::vector<TableOp>{Search(9601), Search(9602)}, results);
    EXPECT_EQ(results[0].status, Status::Searching);
    EXPECT_EQ(results[1].status, Status::Paired);
    EXPECT_TRUE(results[1].madePair && results[1].host == Search(9601).seen);

    ASSERT_NO_FATAL_FAILURE(Fresh());
    // A request whose count runs past the end, after a well-formed one: refused before either runs.
    const std::string_view head[] = {"EVAL", table_scripts::kBatch, "0", kRedisKeyPrefix, "7", "100", "100", "6000",
                                     "10000", "0", "100", "100", "60000", "64", "24", "50000", "25", ""};
    static_assert(std::size(head) == 3 + table_scripts::kBatchHead);
    std::vector<std::string_view> eval(std::begin(head), std::end(head));
    for (const std::string_view a : {"s", "5", "127.0.0.1,1", "127.0.0.1,1", "127.0.0.1", "0", "5", "j", "2", "7.2222.2222.2222"})
        eval.push_back(a);
    const RedisReplyPtr refused = Admin(eval);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->type, REDIS_REPLY_ERROR);
    const std::string_view size[] = {"DBSIZE"};
    const RedisReplyPtr keys = Admin(size);
    ASSERT_TRUE(keys && keys->type == REDIS_REPLY_INTEGER);
    EXPECT_EQ(keys->integer, 0) << "nothing was written";
}

}  // namespace
}  // namespace ts
