// A file system for tests that fails the call a test chooses.
#include "platform/files/faulty_file_system.h"

namespace ts {

// Arming starts a fresh experiment with counts from zero: FailAt(FsOp::WriteAll, 2) lets the first
// WriteAll pass and fails the second. unsynced_ is kept, so data written before arming can still
// be lost in a crash.
void FaultyFileSystem::FailAt(FsOp op, int k, FaultMode mode) {
    armed_ = true;
    target_ = op;
    target_call_ = k;
    mode_ = mode;
    crashed_ = false;
    failures_ = 0;
    ResetCounts();
}

void FaultyFileSystem::Disarm() {
    armed_ = false;
    crashed_ = false;
}

void FaultyFileSystem::ResetCounts() { calls_.fill(0); }

FaultyFileSystem::Verdict FaultyFileSystem::Judge(FsOp op) {
    // Counted before any verdict, so failed and frozen calls count too, as do calls made while
    // disarmed.
    const int n = ++calls_[Index(op)];
    if (crashed_) {
        ++failures_;
        return Verdict::Frozen;
    }
    const bool hit = armed_ && op == target_ &&
                     (n == target_call_ || (mode_ == FaultMode::FromThen && n > target_call_));
    if (!hit) return Verdict::Pass;
    ++failures_;
    if (mode_ == FaultMode::Crash) {
        crashed_ = true;
        // Runs before Judge returns, so older unsynced files are already cut when FailWrite leaves
        // the prefix of the crashing write.
        LoseUnsyncedData();
    }
    return Verdict::Fail;
}

void FaultyFileSystem::LoseUnsyncedData() {
    if (!partial_writes_) return;
    for (const auto& path : unsynced_) {
        // Goes straight to inner_, so the cut is neither counted nor judged. A file of 7 bytes
        // keeps 3.
        if (const auto bytes = inner_.ReadAll(path)) inner_.WriteAll(path, std::string_view(*bytes).substr(0, bytes->size() / 2));
    }
    unsynced_.clear();
}

// A write cut short by a crash leaves a prefix of its bytes, not an untouched file.
bool FaultyFileSystem::FailWrite(Verdict v, const std::string& path, uint64_t offset,
                                 std::string_view bytes, bool whole) {
    // Only the failing call itself leaves a prefix; a Frozen one changes nothing.
    if (v == Verdict::Fail && partial_writes_) {
        const std::string_view prefix = bytes.substr(0, bytes.size() / 2);
        if (whole) inner_.WriteAll(path, prefix);
        else inner_.WriteAt(path, offset, prefix);
    }
    return false;
}

std::string FaultyFileSystem::ReadAt(const std::string& path, uint64_t offset, size_t count) {
    return inner_.ReadAt(path, offset, count);
}

bool FaultyFileSystem::WriteAll(const std::string& path, std::string_view bytes) {
    const Verdict v = Judge(FsOp::WriteAll);
    if (v != Verdict::Pass) return FailWrite(v, path, 0, bytes, true);
    // Marked before the write, so bytes left by a failing inner write count as unsynced as well.
    unsynced_.insert(path);
    return inner_.WriteAll(path, bytes);
}

bool FaultyFileSystem::WriteAt(const std::string& path, uint64_t offset, std::string_view bytes) {
    const Verdict v = Judge(FsOp::WriteAt);
    if (v != Verdict::Pass) return FailWrite(v, path, offset, bytes, false);
    unsynced_.insert(path);
    return inner_.WriteAt(path, offset, bytes);
}

bool FaultyFileSystem::Sync(const std::string& path) {
    // A sync that fails, by choice or in inner_, leaves the path marked and open to loss in a
    // later crash.
    if (Judge(FsOp::Sync) != Verdict::Pass || !inner_.Sync(path)) return false;
    unsynced_.erase(path);
    return true;
}

bool FaultyFileSystem::SyncDir(const std::string& dir) {
    return Judge(FsOp::SyncDir) == Verdict::Pass && inner_.SyncDir(dir);
}

bool FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
    if (Judge(FsOp::Rename) != Verdict::Pass || !inner_.Rename(from, to)) return false;
    // If the source was synced, the mark of the replaced target goes, since the content it stood
    // for is gone.
    if (unsynced_.erase(from) > 0) unsynced_.insert(to);   // unsynced data travels with the file
    else unsynced_.erase(to);
    return true;
}

bool FaultyFileSystem::Remove(const std::string& path) {
    if (Judge(FsOp::Remove) != Verdict::Pass || !inner_.Remove(path)) return false;
    unsynced_.erase(path);
    return true;
}

// Has no FsOp, so it is not counted.
bool FaultyFileSystem::MakeDirs(const std::string& dir) {
    return !crashed_ && inner_.MakeDirs(dir);
}

}  // namespace ts
