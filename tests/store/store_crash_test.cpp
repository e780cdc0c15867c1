#include "platform/files/faulty_file_system.h"
#include "platform/files/save_writer.h"
#include "platform/files/slow_sync_file_system.h"
#include "store/store_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace ts {
namespace {

StoreEntries Generation(int g) {
    return {{"COINS", std::to_string(100 + g)}, {"Sound", std::to_string(g)},
            {"StickUnlocked", fmt::format(",0,{},", g)}};
}

// The save under test: changes, adds and removes keys relative to every older generation.
const StoreEntries kNew = {{"COINS", "999"}, {"StickUnlocked", ",0,1,2,"}, {"TotalLevel", "12"}};

void ApplyNew(KeyValueStore& store) {
    store.SetString("COINS", "999");
    store.SetString("StickUnlocked", ",0,1,2,");
    store.SetString("TotalLevel", "12");
    store.DeleteKey("Sound");
}

const char* Name(FsOp op) {
    switch (op) {
        case FsOp::WriteAll: return "WriteAll";
        case FsOp::WriteAt: return "WriteAt";
        case FsOp::Sync: return "Sync";
        case FsOp::SyncDir: return "SyncDir";
        case FsOp::Rename: return "Rename";
        case FsOp::Remove: return "Remove";
    }
    return "?";
}

class StoreCrashTest : public StoreTest {
protected:
    // A folder whose store has `saves` committed flushes; returns the store path.
    std::string Prepare(const std::string& name, int saves) {
        EXPECT_TRUE(disk_->MakeDirs(PathOf(name)));
        const std::string path = PathOf(name + "/prefs.txt");
        for (int g = 1; g <= saves; ++g) Commit(path, Generation(g));
        return path;
    }

    // How many calls of a kind one flush makes from the state left by `saves` flushes.
    int CallsPerFlush(FsOp op, int saves) {
        const std::string path = Prepare(fmt::format("count-{}-{}", Name(op), saves), saves);
        KeyValueStore store(faulty_, path);
        EXPECT_TRUE(store.Load());
        ApplyNew(store);
        faulty_.ResetCounts();
        EXPECT_TRUE(store.Flush());
        return faulty_.Calls(op);
    }

    // After a failed flush the restarted game sees all of the last commit or all of the new
    // save, and reads it without finding anything damaged.
    void ExpectOldOrNew(const std::string& path, const StoreEntries& old) {
        warnings_.clear();
        const StoreEntries seen = Reloaded(path);
        EXPECT_TRUE(seen == old || seen == kNew) << fmt::format("{} entries, COINS {}", seen.size(),
                                                                 seen.empty() ? "-" : seen[0].second);
        EXPECT_TRUE(warnings_.empty()) << warnings_[0];
    }

    // The warnings that report a lost save (a skipped backup is said each time, and is no loss).
    size_t Failures() const {
        return static_cast<size_t>(std::count_if(warnings_.begin(), warnings_.end(), [](const std::string& w) {
            return w.find("previous copy could not be kept") == std::string::npos;
        }));
    }

    FaultyFileSystem faulty_{*disk_};
};

TEST_F(StoreCrashTest, AFailureAtAnyStepOfAFlushLosesNoCommittedValue) {
    for (int saves : {1, 2}) {   // with and without a backup beside the file
        for (FsOp op : {FsOp::WriteAll, FsOp::Sync, FsOp::Rename, FsOp::SyncDir}) {
            const int steps = CallsPerFlush(op, saves);
            ASSERT_GE(steps, 1) << Name(op);
            for (int k = 1; k <= steps; ++k) {
                SCOPED_TRACE(fmt::format("{} saves, {} call {}", saves, Name(op), k));
                const std::string path = Prepare(fmt::format("once-{}-{}-{}", saves, Name(op), k), saves);
                KeyValueStore store(faulty_, path);
                ASSERT_TRUE(store.Load());
                ApplyNew(store);
                faulty_.SetPartialWrites(true);
                faulty_.FailAt(op, k);
                // The first rename keeps the previous copy: when only it fails the save goes on without one.
                const bool saved = op == FsOp::Rename && k == 1;
                EXPECT_EQ(store.Flush(), saved);
                EXPECT_EQ(store.Dirty(), !saved);
                ExpectOldOrNew(path, Generation(saves));

                faulty_.Disarm();   // the same session saves again and succeeds
                EXPECT_TRUE(store.Flush());
                EXPECT_EQ(Reloaded(path), kNew);
            }
        }
    }
}

TEST_F(StoreCrashTest, ACrashAtAnyStepLeavesAStoreTheNextRunCanLoadAndSave) {
    for (int saves : {1, 2}) {
        for (FsOp op : {FsOp::WriteAll, FsOp::Sync, FsOp::Rename, FsOp::SyncDir}) {
            const int steps = CallsPerFlush(op, saves);
            for (int k = 1; k <= steps; ++k) {
                SCOPED_TRACE(fmt::format("{} saves, crash at {} call {}", saves, Name(op), k));
                const std::string path = Prepare(fmt::format("crash-{}-{}-{}", saves, Name(op), k), saves);
                {
                    KeyValueStore store(faulty_, path);
                    ASSERT_TRUE(store.Load());
                    ApplyNew(store);
                    faulty_.SetPartialWrites(true);
                    faulty_.FailAt(op, k, FaultMode::Crash);
                    EXPECT_FALSE(store.Flush());
                    faulty_.Disarm();
                }
                ExpectOldOrNew(path, Generation(saves));

                KeyValueStore next_run(*disk_, path);
                ASSERT_TRUE(next_run.Load());
                next_run.DeleteAll();
                next_run.SetString("COINS", "7");
                ASSERT_TRUE(next_run.Flush());
                EXPECT_EQ(Reloaded(path), (StoreEntries{{"COINS", "7"}}));
                KeyValueStore backup(*disk_, path + ".bak");
                EXPECT_TRUE(backup.Load());   // the copy kept beside it is whole
                EXPECT_FALSE(backup.Entries().empty());
            }
        }
    }
}

TEST_F(StoreCrashTest, FailuresOneAfterAnotherNeverEatTheCommittedCopy) {
    const std::string path = Prepare("repeated", 2);
    KeyValueStore store(faulty_, path);
    ASSERT_TRUE(store.Load());
    ApplyNew(store);
    faulty_.SetPartialWrites(true);
    // Leave only the backup, then fail each later step in turn on top of that.
    const std::vector<std::pair<FsOp, int>> failures = {
        {FsOp::Rename, 2}, {FsOp::WriteAll, 1}, {FsOp::Sync, 1}, {FsOp::Rename, 1}, {FsOp::SyncDir, 1}};
    for (const auto& [op, k] : failures) {
        SCOPED_TRACE(fmt::format("{} call {}", Name(op), k));
        faulty_.FailAt(op, k);
        EXPECT_FALSE(store.Flush());
        ExpectOldOrNew(path, Generation(2));
    }
    faulty_.Disarm();
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(Reloaded(path), kNew);
}

// --- the same flushes through the writer thread ---------------------------------------------

TEST_F(StoreCrashTest, WithTheWriterAFailedWriteIsReportedOnceAndTheNextFlushLosesNothing) {
    for (int saves : {1, 2}) {
        for (FsOp op : {FsOp::WriteAll, FsOp::Sync, FsOp::Rename, FsOp::SyncDir}) {
            for (FaultMode mode : {FaultMode::Once, FaultMode::FromThen}) {
                SCOPED_TRACE(fmt::format("{} saves, {} call 1, {}", saves, Name(op), mode == FaultMode::Once ? "once" : "from then on"));
                const std::string path = Prepare(fmt::format("writer-{}-{}-{}", saves, Name(op), static_cast<int>(mode)), saves);
                SaveWriter writer(faulty_);
                KeyValueStore store(faulty_, path);
                ASSERT_TRUE(store.Load());
                store.UseWriter(&writer);
                ApplyNew(store);
                faulty_.SetPartialWrites(true);
                faulty_.FailAt(op, 1, mode);
                warnings_.clear();
                EXPECT_TRUE(store.Flush());   // handed over: the frame learns nothing yet
                // The first rename keeps the previous copy: when only it fails the save goes on without one.
                const bool saved = op == FsOp::Rename && mode == FaultMode::Once;
                EXPECT_EQ(writer.WaitIdle(), saved);
                EXPECT_EQ(Failures(), saved ? 0u : 1u);
                ExpectOldOrNew(path, Generation(saves));

                // Nothing new, but the failed write is tried again: once was the only failure.
                EXPECT_EQ(store.FlushNow(), mode == FaultMode::Once);
                store.SetString("Later", "1");      // a value committed after the failure
                faulty_.Disarm();
                EXPECT_TRUE(store.FlushNow());
                StoreEntries expected = kNew;
                expected.insert(expected.begin() + 1, {"Later", "1"});
                EXPECT_EQ(Reloaded(path), expected);
                EXPECT_EQ(Failures(), 0u) << "reported once, not per retry: " << warnings_[0];
            }
        }
    }
}

TEST_F(StoreCrashTest, WithTheWriterACrashAtAnyStepLeavesTheOldOrTheNewStore) {
    for (FsOp op : {FsOp::WriteAll, FsOp::Sync, FsOp::Rename, FsOp::SyncDir}) {
        const int steps = CallsPerFlush(op, 2);
        for (int k = 1; k <= steps; ++k) {
            SCOPED_TRACE(fmt::format("crash at {} call {}", Name(op), k));
            const std::string path = Prepare(fmt::format("writer-crash-{}-{}", Name(op), k), 2);
            {
                SaveWriter writer(faulty_);
                KeyValueStore store(faulty_, path);
                ASSERT_TRUE(store.Load());
                store.UseWriter(&writer);
                ApplyNew(store);
                faulty_.SetPartialWrites(true);
                faulty_.FailAt(op, k, FaultMode::Crash);
                store.Flush();
            }   // the writer quits with the disk frozen: what was not written is gone
            faulty_.Disarm();
            ExpectOldOrNew(path, Generation(2));
        }
    }
}

TEST_F(StoreCrashTest, QuittingWhileTheWriterIsMidWriteLeavesTheNewFileWhole) {
    using namespace std::chrono_literals;
    SlowSyncFileSystem slow(*disk_, 30ms);
    const std::string path = Prepare("quit", 2);
    {
        SaveWriter writer(slow);
        KeyValueStore store(slow, path);
        ASSERT_TRUE(store.Load());
        store.UseWriter(&writer);
        ApplyNew(store);
        store.Flush();
        store.SetString("COINS", "1000");   // and one more flush while the first is in its fsync
        store.Flush();
    }
    StoreEntries expected = kNew;
    expected[0].second = "1000";
    EXPECT_EQ(Reloaded(path), expected);
    EXPECT_FALSE(disk_->Exists(path + ".tmp"));
    EXPECT_TRUE(warnings_.empty());
}

}  // namespace
}  // namespace ts
