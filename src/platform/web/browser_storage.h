#pragma once
// The saves in the browser: the data folder is an IndexedDB-backed folder (IDBFS) that the page
// mounts and loads before the game starts (web/shell.js). Writes land in memory; after a frame
// that changed a file, the folder is written back to IndexedDB, one write-back at a time. A
// browser that refuses storage (a private window) leaves the folder in memory: the game plays on.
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
};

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
