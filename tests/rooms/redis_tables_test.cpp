// The shared tables on a private Redis, called as the server calls them: a batch started before
// the one before it is read, a PUBLISH between them, and batches in flight when Redis stops
// answering.
#include "rooms/instance_message.h"
#include "rooms/redis_process.h"
#include "rooms/redis_tables.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <thread>

namespace ts {
namespace {

using Status = TableResult::Status;
using namespace std::chrono_literals;

TableOp Search(uint16_t port, bool ack = false) {
    return {TableOp::Kind::Search, {kLoopbackAddress, port}, {kLoopbackAddress, port}, ack, {}};
}

class RedisTablesTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (!test::RedisServerInstalled()) GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
        redis_ = std::make_unique<test::RedisProcess>(dir_);
        ASSERT_TRUE(redis_->Start());
        config_.instance = 7;
        std::string error;
        tables_ = RedisTables::Open(redis_->Target(), config_, [n = uint64_t{0}]() mutable { return ++n; }, error);
        ASSERT_TRUE(tables_) << error;
    }
    RedisReplyPtr Admin(std::span<const std::string_view> command) {
        std::string error;
        const auto c = RedisConnection::Open(redis_->Target(), error);
        return c ? c->Command(command) : nullptr;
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
    EXPECT_EQ(results[0].status, Status::Waiting);
    EXPECT_EQ(results[1].status, Status::Paired);
    EXPECT_TRUE(results[1].madePair);
    EXPECT_EQ(results[1].host, first[0].seen);
    EXPECT_EQ(results[1].guest, first[1].seen);
    EXPECT_TRUE(results[1].hostIsHere && results[1].guestIsHere);

    tables_->Finish(second, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].status, Status::Waiting);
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

}  // namespace
}  // namespace ts
