#pragma once
// The saves in the browser: the data folder lives in memory, loaded from IndexedDB before the
// game starts (web/saves.js). After a frame that changed a file the page writes the folder back,
// one write-back at a time: under a lock shared by the site's tabs it reads what is stored, has
// the game merge that with what this tab changed (BrowserRuntime::MergeSaves), writes what
// differs, and tells the other tabs, which merge it in the same way. A failed write is tried
// again, later and later. A browser that refuses storage (a private window) leaves the folder in
// memory: the game plays on.
#include "platform/files/file_system.h"

#include <memory>
#include <string>

namespace ts {

class BrowserStorage {
public:
    bool Refused() const;            // the page could not open IndexedDB; why is in Reason()
    std::string Reason() const;
    void Persist();                  // write the folder back (or once more after the one running)
    int Persisted() const;           // write-backs finished so far, for tests and the log
    bool Failing() const;            // the last few write-backs failed (they are being retried)
    void Attach(void* runtime);      // whose MergeSaves the page calls
};

// Where the page puts the other copies of the saved files for a merge: the stored ones under
// kStoredCopies, the ones this tab last read or wrote under kBaseCopies; kMergeNames lists the
// files, one relative path a line.
inline constexpr const char* kStoredCopies = "/saves/stored";
inline constexpr const char* kBaseCopies = "/saves/base";
inline constexpr const char* kMergeNames = "/saves/names";

// The disk file system, telling whoever asks that a file changed since the last question.
class PersistedFileSystem : public FileSystem {
public:
    explicit PersistedFileSystem(std::unique_ptr<FileSystem> disk) : disk_(std::move(disk)) {}
    bool TakeChanged() {
        const bool was = changed_;
        changed_ = false;
        return was;
    }

    bool Exists(const std::string& path) override { return disk_->Exists(path); }
    std::optional<std::string> ReadAll(const std::string& path) override { return disk_->ReadAll(path); }
    std::string ReadAt(const std::string& path, uint64_t offset, size_t count) override { return disk_->ReadAt(path, offset, count); }
    bool WriteAll(const std::string& path, std::string_view bytes) override { return Changed(disk_->WriteAll(path, bytes)); }
    bool WriteAt(const std::string& path, uint64_t offset, std::string_view bytes) override {
        return Changed(disk_->WriteAt(path, offset, bytes));
    }
    bool Sync(const std::string& path) override { return disk_->Sync(path); }
    bool SyncDir(const std::string& dir) override { return disk_->SyncDir(dir); }
    bool Rename(const std::string& from, const std::string& to) override { return Changed(disk_->Rename(from, to)); }
    bool Remove(const std::string& path) override { return Changed(disk_->Remove(path)); }
    bool MakeDirs(const std::string& dir) override { return disk_->MakeDirs(dir); }

private:
    bool Changed(bool result) {
        changed_ = true;   // a failed write may have changed the file too
        return result;
    }
    std::unique_ptr<FileSystem> disk_;
    bool changed_ = false;
};

}  // namespace ts
