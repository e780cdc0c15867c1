// A store that cannot be saved (full disk, read-only or missing folder): it says so through its
// status, leaves no temp file behind, and a later good flush clears the status.
#include "platform/files/faulty_file_system.h"
#include "platform/files/save_writer.h"
#include "store/store_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ts {
namespace {

class StoreSaveFailureTest : public StoreTest {
protected:
    bool TempLeft() const { return std::filesystem::exists(StorePath() + ".tmp"); }
};

TEST_F(StoreSaveFailureTest, EveryFailedStepRemovesItsTempFileAndIsReported) {
    struct Case { const char* name; FsOp op; int k; };
    const Case cases[] = {
        {"the write runs out of space half-way", FsOp::WriteAll, 1},
        {"the temp file does not reach the disk", FsOp::Sync, 1},
        {"the previous copy cannot be kept", FsOp::Rename, 1},
        {"the temp file cannot take its name", FsOp::Rename, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(StorePath());
        std::filesystem::remove(StorePath() + ".bak");
        Commit(StorePath(), {{"COINS", "1"}});   // a current file, so the flush below renames twice
        FaultyFileSystem faulty(*disk_);
        faulty.SetPartialWrites(true);
        KeyValueStore store(faulty, StorePath());
        ASSERT_TRUE(store.Load());
        EXPECT_FALSE(store.LastFlushFailed());
        store.SetString("COINS", "2");
        faulty.FailAt(c.op, c.k, FaultMode::FromThen);
        EXPECT_FALSE(store.Flush());
        EXPECT_TRUE(store.LastFlushFailed());
        EXPECT_TRUE(store.Dirty());
        EXPECT_FALSE(TempLeft());
        faulty.Disarm();
        EXPECT_TRUE(store.Flush());
        EXPECT_FALSE(store.LastFlushFailed());
        EXPECT_EQ(Reloaded(StorePath()), (StoreEntries{{"COINS", "2"}}));
    }
}

// With the writer's thread the frame only hands the state over: the failure is known once the
// writer has tried, so LastFlushFailed answers after FlushNow, and the temp file is gone as well.
TEST_F(StoreSaveFailureTest, WithAWriterAFailedWriteRemovesItsTempFileAndIsKnownAfterTheWait) {
    struct Case { const char* name; FsOp op; int k; };
    const Case cases[] = {
        {"the write runs out of space half-way", FsOp::WriteAll, 1},
        {"the temp file does not reach the disk", FsOp::Sync, 1},
        {"the previous copy cannot be kept", FsOp::Rename, 1},
        {"the temp file cannot take its name", FsOp::Rename, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(StorePath());
        std::filesystem::remove(StorePath() + ".bak");
        Commit(StorePath(), {{"COINS", "1"}});
        FaultyFileSystem faulty(*disk_);
        faulty.SetPartialWrites(true);
        SaveWriter writer(faulty);
        KeyValueStore store(faulty, StorePath());
        ASSERT_TRUE(store.Load());
        store.UseWriter(&writer);
        EXPECT_FALSE(store.LastFlushFailed());
        store.SetString("COINS", "2");
        faulty.FailAt(c.op, c.k, FaultMode::FromThen);
        EXPECT_FALSE(store.FlushNow());
        EXPECT_TRUE(store.LastFlushFailed());
        EXPECT_FALSE(TempLeft());
        store.SetString("COINS", "3");   // a newer state fails as well: still failed, still no temp file
        EXPECT_TRUE(store.Flush());
        writer.WaitIdle();
        EXPECT_TRUE(store.LastFlushFailed());
        EXPECT_FALSE(TempLeft());
        faulty.Disarm();
        EXPECT_TRUE(store.FlushNow());   // the kept state is tried again
        EXPECT_FALSE(store.LastFlushFailed());
        EXPECT_EQ(Reloaded(StorePath()), (StoreEntries{{"COINS", "3"}}));
    }
}

TEST_F(StoreSaveFailureTest, AFileWhereTheFolderShouldBeFailsEveryFlush) {
    disk_->WriteAll(PathOf("data"), "a file, not a folder");
    KeyValueStore store(*disk_, PathOf("data") + "/prefs.store");
    EXPECT_TRUE(store.Load());   // nothing there: a new install
    store.SetInt("COINS", 5);
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(store.LastFlushFailed());
    EXPECT_NE(warnings_.back().find("not saved"), std::string::npos);
}

// Only the backup cannot be made: a folder holds its name, or the rename that keeps it fails
// once. The save goes ahead, the older copy is not kept this time, and the log says why.
TEST_F(StoreSaveFailureTest, ABackupThatCannotBeMadeIsSkippedAndTheSaveKept) {
    struct Case { const char* name; bool folder; bool writer; };
    const Case cases[] = {
        {"a folder holds the backup's name", true, false},
        {"a folder holds the backup's name, with the writer's thread", true, true},
        {"the rename that keeps the previous copy fails once", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(StorePath() + ".bak");
        std::filesystem::remove(StorePath());
        if (c.folder) {
            std::filesystem::create_directories(StorePath() + ".bak");
            disk_->WriteAll(StorePath() + ".bak/keep", "someone's file");
        }
        Commit(StorePath(), {{"COINS", "1"}});   // a current good file, so the flush keeps a backup
        FaultyFileSystem faulty(*disk_);
        if (!c.folder) faulty.FailAt(FsOp::Rename, 1, FaultMode::Once);
        SaveWriter writer(faulty);
        KeyValueStore store(faulty, StorePath());
        ASSERT_TRUE(store.Load());
        if (c.writer) store.UseWriter(&writer);
        warnings_.clear();
        store.SetString("COINS", "2");
        EXPECT_TRUE(c.writer ? store.FlushNow() : store.Flush());
        EXPECT_FALSE(store.LastFlushFailed());
        EXPECT_FALSE(TempLeft());
        EXPECT_EQ(Reloaded(StorePath()), (StoreEntries{{"COINS", "2"}}));
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find("previous copy could not be kept"), std::string::npos) << warnings_[0];
        if (c.folder) {
            EXPECT_TRUE(std::filesystem::exists(StorePath() + ".bak/keep"));
        }
    }
}

}  // namespace
}  // namespace ts
