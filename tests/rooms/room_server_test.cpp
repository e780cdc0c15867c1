// RoomServer on several receive threads, each with its own socket on the one port: the phones
// the kernel spreads over the sockets still share one service, and answers from the shared
// tables come back through the tables thread.
#include "rooms/room_server.h"
#include "rooms/rooms_process.h"
#include "twoplayer/wire/service_reply.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ts {
namespace {

using test::kBuildKeys;
using test::TestPhone;

RoomServiceConfig Open() {
    RoomServiceConfig config;
    config.sources.burst = config.sources.perSecond = 1e6;   // every phone is on 127.0.0.1
    config.quickMatch.perAddress = 1000;
    config.quickMatch.settle = 0;
    return config;
}

// Every phone searches until it holds its "004"; the pairings are read from the replies.
std::map<uint16_t, std::string> PairAll(const Endpoint& service, std::vector<std::unique_ptr<TestPhone>>& phones) {
    std::map<uint16_t, std::string> seeds;   // phone port -> the seed of its pairing
    for (int round = 0; round < 20 && seeds.size() < phones.size(); ++round) {
        for (auto& p : phones)
            if (!seeds.contains(p->Local().port)) p->Request(service, round == 0 ? "000" : "001A");
        for (auto& p : phones) {
            if (seeds.contains(p->Local().port)) continue;
            for (std::string r = p->Reply(200); !r.empty(); r = p->Reply(20)) {
                if (!r.starts_with(reply_code::kMatchFoundDirect)) continue;
                const auto match = ParseMatchFound(r.substr(3));
                if (match) seeds[p->Local().port] = match->seed;
                break;
            }
        }
    }
    return seeds;
}

TEST(RoomServer, PhonesSpreadOverSeveralSocketsArePairedOnceEachThroughOneService) {
    std::string error;
    const auto server = RoomServer::Start({kLoopbackAddress, 0}, kBuildKeys, Open(), error, {}, {}, 4);
    ASSERT_TRUE(server) << error;
    std::vector<std::unique_ptr<TestPhone>> phones;
    for (int i = 0; i < 64; ++i) phones.push_back(std::make_unique<TestPhone>(kBuildKeys));
    const auto seeds = PairAll(server->LocalEndpoint(), phones);
    ASSERT_EQ(seeds.size(), phones.size());
    std::map<std::string, int> bySeed;
    for (const auto& [port, seed] : seeds) ++bySeed[seed];
    for (const auto& [seed, count] : bySeed) EXPECT_EQ(count, 2) << seed;   // a pairing of two, none twice
    EXPECT_EQ(server->Counters().pairsMade, phones.size() / 2);
}

// A store that cannot overlap: every batch is run when its answers are asked for.
class CountingTables : public SharedTables {
public:
    void Run(std::span<const TableOp> ops, std::vector<TableResult>& results) override {
        results.assign(ops.size(), TableResult{});
        for (TableResult& r : results) r.status = TableResult::Status::Searching;
        ++batches;
        ops_ += ops.size();
    }
    bool Notify(int, std::string_view) override { return true; }
    int Instance() const override { return 1; }
    std::atomic<int> batches = 0;
    std::atomic<size_t> ops_ = 0;
};

TEST(RoomServer, TheTablesThreadAnswersEveryRequestOfEveryReceiveThread) {
    auto tables = std::make_unique<CountingTables>();
    CountingTables& counting = *tables;
    std::string error;
    SharedStore store;
    store.tables = std::move(tables);
    store.channel.port = 1;   // nothing listens: the channel stays away, the tables answer
    const auto server = RoomServer::Start({kLoopbackAddress, 0}, kBuildKeys, Open(), error, {}, std::move(store), 3);
    ASSERT_TRUE(server) << error;
    std::vector<std::unique_ptr<TestPhone>> phones;
    for (int i = 0; i < 24; ++i) phones.push_back(std::make_unique<TestPhone>(kBuildKeys));
    for (int round = 0; round < 3; ++round) {
        for (auto& p : phones) p->Request(server->LocalEndpoint(), "000");
        for (auto& p : phones) EXPECT_EQ(p->Reply().substr(0, 3), reply_code::kSearching);
    }
    EXPECT_EQ(counting.ops_.load(), 3 * phones.size());
    EXPECT_GE(counting.batches.load(), 1);
}

}  // namespace
}  // namespace ts
