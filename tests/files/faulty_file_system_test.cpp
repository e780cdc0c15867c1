#include "support/temp_dir.h"
#include "platform/files/faulty_file_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ts {
namespace {

class FaultyFileSystemTest : public test::TempDirTest {
protected:
    std::unique_ptr<FileSystem> disk_ = MakeDiskFileSystem();
    FaultyFileSystem faulty_{*disk_};
};

TEST_F(FaultyFileSystemTest, PassesEverythingThroughUntilArmedAndCountsPerKind) {
    const std::string a = PathOf("a"), b = PathOf("b");
    EXPECT_TRUE(faulty_.WriteAll(a, "1"));
    EXPECT_TRUE(faulty_.WriteAt(a, 1, "2"));
    EXPECT_TRUE(faulty_.Sync(a));
    EXPECT_TRUE(faulty_.SyncDir(dir_));
    EXPECT_TRUE(faulty_.Rename(a, b));
    EXPECT_EQ(*faulty_.ReadAll(b), "12");
    EXPECT_TRUE(faulty_.Remove(b));
    for (FsOp op : {FsOp::WriteAll, FsOp::WriteAt, FsOp::Sync, FsOp::SyncDir, FsOp::Rename, FsOp::Remove})
        EXPECT_EQ(faulty_.Calls(op), 1);
    EXPECT_EQ(faulty_.Failures(), 0);
}

TEST_F(FaultyFileSystemTest, OnceFailsOnlyTheKthCallOfItsKind) {
    faulty_.FailAt(FsOp::WriteAll, 2);
    EXPECT_TRUE(faulty_.WriteAll(PathOf("1"), "x"));
    EXPECT_TRUE(faulty_.Sync(PathOf("1")));   // other kinds neither fail nor shift the count
    EXPECT_FALSE(faulty_.WriteAll(PathOf("2"), "x"));
    EXPECT_TRUE(faulty_.WriteAll(PathOf("3"), "x"));
    EXPECT_FALSE(faulty_.Exists(PathOf("2")));
    EXPECT_EQ(faulty_.Calls(FsOp::WriteAll), 3);
    EXPECT_EQ(faulty_.Failures(), 1);
}

TEST_F(FaultyFileSystemTest, FromThenFailsTheKthAndEveryLaterCallOfItsKind) {
    ASSERT_TRUE(disk_->WriteAll(PathOf("f"), "x"));
    faulty_.FailAt(FsOp::Sync, 2, FaultMode::FromThen);
    EXPECT_TRUE(faulty_.Sync(PathOf("f")));
    EXPECT_FALSE(faulty_.Sync(PathOf("f")));
    EXPECT_FALSE(faulty_.Sync(PathOf("f")));
    EXPECT_TRUE(faulty_.SyncDir(dir_));
    EXPECT_TRUE(faulty_.WriteAll(PathOf("g"), "y"));
    faulty_.Disarm();
    EXPECT_TRUE(faulty_.Sync(PathOf("f")));
}

TEST_F(FaultyFileSystemTest, CrashFreezesTheDiskForEveryLaterMutation) {
    const std::string f = PathOf("f");
    ASSERT_TRUE(disk_->WriteAll(f, "kept"));
    faulty_.SetPartialWrites(true);
    faulty_.FailAt(FsOp::Rename, 1, FaultMode::Crash);
    EXPECT_FALSE(faulty_.Rename(f, PathOf("g")));
    EXPECT_FALSE(faulty_.WriteAll(f, "lost"));   // frozen: not even a partial write lands
    EXPECT_FALSE(faulty_.WriteAt(f, 0, "lost"));
    EXPECT_FALSE(faulty_.Remove(f));
    EXPECT_FALSE(faulty_.MakeDirs(PathOf("sub")));
    EXPECT_EQ(*faulty_.ReadAll(f), "kept");   // reads still see the disk
    EXPECT_EQ(faulty_.Failures(), 4);
    faulty_.Disarm();
    EXPECT_TRUE(faulty_.WriteAll(f, "after restart"));
}

TEST_F(FaultyFileSystemTest, AFailedWriteLeavesAPrefixOnlyWhenAskedTo) {
    const std::string whole = PathOf("whole"), at = PathOf("at");
    ASSERT_TRUE(disk_->WriteAll(whole, "previous contents"));
    ASSERT_TRUE(disk_->WriteAll(at, "0123456789"));

    faulty_.FailAt(FsOp::WriteAll, 1);
    EXPECT_FALSE(faulty_.WriteAll(whole, "abcdefgh"));
    EXPECT_EQ(*disk_->ReadAll(whole), "previous contents");

    faulty_.SetPartialWrites(true);
    faulty_.FailAt(FsOp::WriteAll, 1);
    EXPECT_FALSE(faulty_.WriteAll(whole, "abcdefgh"));
    EXPECT_EQ(*disk_->ReadAll(whole), "abcd");   // truncated, then cut off half way

    faulty_.FailAt(FsOp::WriteAt, 1);
    EXPECT_FALSE(faulty_.WriteAt(at, 2, "wxyz"));
    EXPECT_EQ(*disk_->ReadAll(at), "01wx456789");
}

TEST_F(FaultyFileSystemTest, ACrashCutsWhatWasWrittenButNeverSynced) {
    faulty_.SetPartialWrites(true);
    ASSERT_TRUE(faulty_.WriteAll(PathOf("synced"), "12345678"));
    ASSERT_TRUE(faulty_.Sync(PathOf("synced")));
    ASSERT_TRUE(faulty_.WriteAll(PathOf("loose"), "abcdefgh"));
    ASSERT_TRUE(faulty_.Rename(PathOf("loose"), PathOf("moved")));   // renaming does not sync
    ASSERT_TRUE(faulty_.WriteAt(PathOf("synced"), 8, "90"));
    ASSERT_TRUE(faulty_.Sync(PathOf("synced")));

    faulty_.FailAt(FsOp::SyncDir, 1, FaultMode::Crash);
    EXPECT_FALSE(faulty_.SyncDir(dir_));
    EXPECT_EQ(*disk_->ReadAll(PathOf("synced")), "1234567890");
    EXPECT_EQ(*disk_->ReadAll(PathOf("moved")), "abcd");
}

TEST_F(FaultyFileSystemTest, ArmingRestartsTheCount) {
    EXPECT_TRUE(faulty_.Remove(PathOf("x")));
    EXPECT_TRUE(faulty_.Remove(PathOf("x")));
    faulty_.FailAt(FsOp::Remove, 1);
    EXPECT_EQ(faulty_.Calls(FsOp::Remove), 0);
    EXPECT_FALSE(faulty_.Remove(PathOf("x")));
}

}  // namespace
}  // namespace ts
