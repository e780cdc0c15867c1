// RoomServer on several receive threads, each with its own socket on the one port: the phones
// the kernel spreads over the sockets still share one service, and answers from the shared
// tables come back through the tables thread, which starts a batch before it reads the last.
#include "rooms/room_server.h"
#include "rooms/rooms_process.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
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

// A store that keeps what it was asked, in order: {'S', 2} a batch of two started, {'F', 2} read.
class RecordingTables : public SharedTables {
public:
    void Run(std::span<const TableOp> ops, std::vector<TableResult>& results) override {
        Start(ops);
        Finish(ops, results);
    }
    void Start(std::span<const TableOp> ops) override { calls.emplace_back('S', ops.size()); }
    void Finish(std::span<const TableOp> ops, std::vector<TableResult>& results) override {
        calls.emplace_back('F', ops.size());
        results.assign(ops.size(), TableResult{});
        for (TableResult& r : results) r.status = TableResult::Status::Searching;
    }
    bool Notify(int, std::string_view) override { return true; }
    int Instance() const override { return 1; }
    std::vector<std::pair<char, size_t>> calls;
};

TEST(RoomServicePipeline, StartsWhatWaitsBeforeItAnswersTheBatchInFlightAndAnswersInOrder) {
    RecordingTables tables;
    RoomService service(kBuildKeys, Open(), [] { return uint64_t{7}; });
    service.UseSharedTables(&tables);
    std::vector<Outgoing> out;
    const auto search = [&](uint16_t port) {
        const auto d = *BuildServiceRequest(kBuildKeys, {0, "127.0.0.1", port, "001A"}, 100 + port % 800);
        service.Handle({d.data(), d.size()}, {kLoopbackAddress, port}, 1.0, out);
    };
    const auto answeredTo = [&] {
        std::vector<uint16_t> ports;
        for (const Outgoing& o : out) ports.push_back(o.to.port);
        out.clear();
        return ports;
    };
    search(5001), search(5002);
    service.Pipeline(1.0, out);
    EXPECT_TRUE(answeredTo().empty());
    search(5003), search(5004), search(5005);
    service.Pipeline(1.0, out);   // the three go out before the two are read
    EXPECT_EQ(answeredTo(), (std::vector<uint16_t>{5001, 5002}));
    service.Pipeline(1.0, out);
    EXPECT_EQ(answeredTo(), (std::vector<uint16_t>{5003, 5004, 5005}));
    service.Complete(1.0, out);
    EXPECT_TRUE(answeredTo().empty());
    const std::vector<std::pair<char, size_t>> expected{{'S', 2}, {'S', 3}, {'F', 2}, {'F', 3}};
    EXPECT_EQ(tables.calls, expected);
}

}  // namespace
}  // namespace ts
