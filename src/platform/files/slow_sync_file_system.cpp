// A file system whose every sync takes a phone's time.
#include "platform/files/slow_sync_file_system.h"

namespace ts {

// One mutex guards the counters and the hold flag, and one condition variable serves both
// directions: Block announces a waiting sync to WaitUntilHeld, and Release wakes the blocked
// syncs. A sync passes through Count, Block, the inner call and Done, so failed syncs are counted
// as well.
int SlowSyncFileSystem::CallsFrom(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    const auto it = calls_.find(thread);
    return it == calls_.end() ? 0 : it->second;
}

int SlowSyncFileSystem::Syncs() {
    std::lock_guard lock(mutex_);
    return syncs_;
}

void SlowSyncFileSystem::Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void SlowSyncFileSystem::Release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

void SlowSyncFileSystem::WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ > 0; });
}

void SlowSyncFileSystem::Count() {
    std::lock_guard lock(mutex_);
    ++calls_[std::this_thread::get_id()];
}

void SlowSyncFileSystem::Block() {
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
        --waiting_;
    }
    // The lock is gone before the sleep, so calls from other threads are not held up by it.
    std::this_thread::sleep_for(syncTime_);
}

bool SlowSyncFileSystem::Done(bool ok) {
    std::lock_guard lock(mutex_);
    ++syncs_;
    return ok;
}

}  // namespace ts
