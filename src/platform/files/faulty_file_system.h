#pragma once
// A FileSystem for tests that fails a chosen call, so a test can walk a save through every
// write, fsync and rename and prove that a failure (or a crash) at any one of them loses nothing.
#include "platform/files/file_system.h"

#include <array>
#include <set>

namespace ts {

enum class FsOp { WriteAll, WriteAt, Sync, SyncDir, Rename, Remove };
inline constexpr int kFsOpCount = 6;

enum class FaultMode {
    Once,       // only the k-th call of the kind fails
    FromThen,   // the k-th call of the kind and every later one of that kind fail
    Crash,      // the k-th call fails and every later mutating call of any kind fails: the power went.
                // With partial writes on, every file written since its last Sync is cut to half,
                // as a lost page cache leaves it.
};

class FaultyFileSystem final : public FileSystem {
public:
    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    void FailAt(FsOp op, int k, FaultMode mode = FaultMode::Once);   // k is 1-based; resets the counts
    void SetPartialWrites(bool on) { partial_writes_ = on; }          // failed writes and crashes leave half-written files
    void Disarm();                                                    // no more failures; counts go on
    void ResetCounts();                                               // every kind's count back to 0
    int Calls(FsOp op) const { return calls_[Index(op)]; }           // calls of a kind since arming or reset
    int Failures() const { return failures_; }                       // calls failed since arming

    bool Exists(const std::string& path) override { return inner_.Exists(path); }
    std::optional<std::string> ReadAll(const std::string& path) override { return inner_.ReadAll(path); }
    std::string ReadAt(const std::string& path, uint64_t offset, size_t count) override;
    bool WriteAll(const std::string& path, std::string_view bytes) override;
    bool WriteAt(const std::string& path, uint64_t offset, std::string_view bytes) override;
    bool Sync(const std::string& path) override;
    bool SyncDir(const std::string& dir) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Remove(const std::string& path) override;
    bool MakeDirs(const std::string& dir) override;   // never failed on purpose, but frozen by a crash

private:
    enum class Verdict { Pass, Fail, Frozen };   // Frozen: after a crash nothing reaches the disk
    static int Index(FsOp op) { return static_cast<int>(op); }
    Verdict Judge(FsOp op);                        // counts the call and decides its fate
    bool FailWrite(Verdict v, const std::string& path, uint64_t offset, std::string_view bytes, bool whole);
    void LoseUnsyncedData();                       // at the crash: cut what never reached the disk

    FileSystem& inner_;
    std::array<int, kFsOpCount> calls_{};
    bool armed_ = false;
    FsOp target_ = FsOp::WriteAll;
    int target_call_ = 0;
    FaultMode mode_ = FaultMode::Once;
    bool crashed_ = false;
    bool partial_writes_ = false;
    int failures_ = 0;
    std::set<std::string> unsynced_;   // written since their last Sync
};

}  // namespace ts
