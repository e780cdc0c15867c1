#pragma once
// A FileSystem in memory: no disk between runs, so every fuzz input (or every replay check)
// starts from the same files and costs no disk write or fsync.
#include "platform/files/file_system.h"

#include <map>
#include <string>

namespace ts {

class MemoryFiles final : public FileSystem {
public:
    bool Exists(const std::string& path) override { return files.count(path) > 0; }
    std::optional<std::string> ReadAll(const std::string& path) override;
    std::string ReadAt(const std::string& path, uint64_t offset, size_t count) override;
    bool WriteAll(const std::string& path, std::string_view bytes) override;
    bool WriteAt(const std::string& path, uint64_t offset, std::string_view bytes) override;
    bool Sync(const std::string&) override { return true; }
    bool SyncDir(const std::string&) override { return true; }
    bool Rename(const std::string& from, const std::string& to) override;
    bool Remove(const std::string& path) override;
    bool MakeDirs(const std::string&) override { return true; }

    static constexpr uint64_t kMaxFileSize = 64 << 20;   // a write past it fails, as a full disk would
    std::map<std::string, std::string> files;
};

}  // namespace ts
