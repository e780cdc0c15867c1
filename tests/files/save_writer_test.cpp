// The writer thread on its own: which queued states it skips, the order it keeps, what a failure
// stops and how often it is reported, and what quitting leaves on disk.
#include "platform/engine/log.h"
#include "platform/files/save_writer.h"
#include "platform/files/slow_sync_file_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ts {
namespace {

using namespace std::chrono_literals;

class SaveWriterTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        Log::SetSink([this](LogLevel, std::string_view line) { logged_.emplace_back(line); });
    }
    void TearDown() override { Log::Reset(); }

    // A job that writes `text` to file `name` (a sync included) and notes that it ran.
    SaveWriter::Write Writes(const std::string& name, const std::string& text) {
        return [this, path = PathOf(name), name, text](FileSystem& files, std::string&) {
            {
                std::lock_guard lock(ranMutex_);
                ran_.push_back(name + "=" + text);
            }
            return files.WriteAll(path, text) && files.Sync(path);
        };
    }
    // A job that fails its first `failures` tries.
    SaveWriter::Write FailsFirst(int failures, const std::string& label) {
        auto left = std::make_shared<int>(failures);
        return [this, left, label](FileSystem&, std::string& failed) {
            std::lock_guard lock(ranMutex_);
            ran_.push_back(label);
            if (*left == 0) return true;
            --*left;
            failed = "the disk said no";
            return false;
        };
    }
    std::vector<std::string> Ran() {
        std::lock_guard lock(ranMutex_);
        return std::exchange(ran_, {});
    }
    std::string Text(const std::string& name) { return disk_->ReadAll(PathOf(name)).value_or("missing"); }

    std::unique_ptr<FileSystem> disk_ = MakeDiskFileSystem();
    SlowSyncFileSystem slow_{*disk_, 0ms};
    std::vector<std::string> logged_;
    std::mutex ranMutex_;
    std::vector<std::string> ran_;
};

TEST_F(SaveWriterTest, OnlyTheNewestQueuedStateIsWrittenAndStepsKeepTheirPlace) {
    SaveWriter writer(slow_);
    slow_.Hold();
    writer.SubmitState("store", "a", Writes("a", "1"));
    slow_.WaitUntilHeld();   // state 1 is being written: what comes now queues behind it
    writer.SubmitState("store", "a", Writes("a", "2"));
    writer.SubmitState("store", "a", Writes("a", "3"));   // replaces 2
    writer.SubmitStep("store", Writes("slot", "x"));
    writer.SubmitState("store", "a", Writes("a", "4"));   // cannot jump the step: 3 is written first
    writer.SubmitState("store", "a", Writes("a", "5"));   // replaces 4
    writer.SubmitState("boards", "b", Writes("b", "1"));
    slow_.Release();
    EXPECT_TRUE(writer.WaitIdle());
    EXPECT_EQ(Ran(), (std::vector<std::string>{"a=1", "a=3", "slot=x", "a=5", "b=1"}));
    EXPECT_EQ(Text("a"), "5");
    EXPECT_FALSE(writer.Pending());
    EXPECT_TRUE(logged_.empty());
}

TEST_F(SaveWriterTest, AFailureStopsOnlyItsChainIsReportedOnceAndRetriedByTheNextHandOver) {
    SaveWriter writer(slow_);
    slow_.Hold();   // the queue is filled while a first job waits: a hand-over would be a retry
    writer.SubmitState("store", "first", Writes("first", "1"));
    slow_.WaitUntilHeld();
    writer.SubmitState("store", "prefs", FailsFirst(2, "prefs"));
    writer.SubmitStep("store", Writes("slot", "x"));   // must wait for the store it relies on
    writer.SubmitState("boards", "b", Writes("b", "1"));
    slow_.Release();
    EXPECT_FALSE(writer.WaitIdle());
    EXPECT_EQ(Ran(), (std::vector<std::string>{"first=1", "prefs", "b=1"}));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("the disk said no"), std::string::npos) << logged_[0];
    EXPECT_TRUE(writer.WaitIdle() == false && Ran().empty()) << "a wait alone retries nothing";

    writer.Retry();   // the next flush: fails again, quietly
    EXPECT_FALSE(writer.WaitIdle());
    EXPECT_EQ(Ran(), (std::vector<std::string>{"prefs"}));
    EXPECT_EQ(logged_.size(), 1u);

    writer.Retry();
    EXPECT_TRUE(writer.WaitIdle());
    EXPECT_EQ(Ran(), (std::vector<std::string>{"prefs", "slot=x"}));
    EXPECT_EQ(logged_.size(), 1u);
}

TEST_F(SaveWriterTest, ANewerStateHandedOverDuringAFailingWriteIsTheRetry) {
    SaveWriter writer(slow_);
    slow_.Hold();
    writer.SubmitState("store", "a", [this, inner = Writes("a", "1")](FileSystem& files, std::string& failed) {
        inner(files, failed);   // reaches the held fsync, then fails
        failed = "full";
        return false;
    });
    slow_.WaitUntilHeld();
    writer.SubmitState("store", "a", Writes("a", "2"));
    slow_.Release();
    EXPECT_FALSE(writer.WaitIdle());   // stopped by the failure that came after the hand-over
    writer.Retry();
    EXPECT_TRUE(writer.WaitIdle());
    EXPECT_EQ(Ran(), (std::vector<std::string>{"a=1", "a=2"}));   // 1 is not written again
    EXPECT_EQ(Text("a"), "2");
}

TEST_F(SaveWriterTest, QuittingFinishesTheWriteInProgressAndEverythingQueuedThenJoins) {
    SlowSyncFileSystem slow(*disk_, 20ms);
    {
        SaveWriter writer(slow);
        writer.SubmitState("store", "a", Writes("a", "1"));
        writer.SubmitState("boards", "b", Writes("b", "1"));
        writer.SubmitStep("store", Writes("slot", "x"));
    }   // quit while the first fsync is still going
    EXPECT_EQ(Text("a"), "1");
    EXPECT_EQ(Text("b"), "1");
    EXPECT_EQ(Text("slot"), "x");
    EXPECT_TRUE(logged_.empty());

    {
        SaveWriter writer(slow);
        writer.SubmitState("store", "a", FailsFirst(5, "never"));
    }
    ASSERT_EQ(logged_.size(), 2u);   // the failure, and at quit what could not be written
    EXPECT_NE(logged_[1].find("1 saves could not be written"), std::string::npos) << logged_[1];
    EXPECT_EQ(Text("a"), "1");
}

}  // namespace
}  // namespace ts
