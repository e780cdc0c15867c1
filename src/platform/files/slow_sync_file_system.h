#pragma once
// A FileSystem for tests and benchmarks that makes every fsync take a phone's time, can hold
// fsyncs until released, and counts the calls made from each thread, so a test can show that
// the frame's thread made none.
#include "platform/files/file_system.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace ts {

class SlowSyncFileSystem final : public FileSystem {
public:
    SlowSyncFileSystem(FileSystem& inner, std::chrono::milliseconds syncTime) : inner_(inner), syncTime_(syncTime) {}

    int CallsFrom(std::thread::id thread);   // every call, reads included
    int Syncs();                             // Sync and SyncDir calls that have finished
    void Hold();                             // the next fsyncs wait until Release
    void Release();
    void WaitUntilHeld();                    // a fsync is waiting in Hold

    bool Exists(const std::string& path) override { Count(); return inner_.Exists(path); }
    std::optional<std::string> ReadAll(const std::string& path) override { Count(); return inner_.ReadAll(path); }
    std::string ReadAt(const std::string& path, uint64_t offset, size_t count) override { Count(); return inner_.ReadAt(path, offset, count); }
    bool WriteAll(const std::string& path, std::string_view bytes) override { Count(); return inner_.WriteAll(path, bytes); }
    bool WriteAt(const std::string& path, uint64_t offset, std::string_view bytes) override { Count(); return inner_.WriteAt(path, offset, bytes); }
    bool Sync(const std::string& path) override { Count(); Block(); return Done(inner_.Sync(path)); }
    bool SyncDir(const std::string& dir) override { Count(); Block(); return Done(inner_.SyncDir(dir)); }
    bool Rename(const std::string& from, const std::string& to) override { Count(); return inner_.Rename(from, to); }
    bool Remove(const std::string& path) override { Count(); return inner_.Remove(path); }
    bool MakeDirs(const std::string& dir) override { Count(); return inner_.MakeDirs(dir); }

private:
    void Count();
    void Block();
    bool Done(bool ok);

    FileSystem& inner_;
    const std::chrono::milliseconds syncTime_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::thread::id, int> calls_;
    int syncs_ = 0, waiting_ = 0;
    bool held_ = false;
};

}  // namespace ts
