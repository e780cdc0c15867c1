/*
 * Keeps whole files as strings in a map from path to bytes, so a path must be spelled the same way
 * each time to reach the same file. Writes above the size limit fail before anything changes.
 */
#include "platform/files/memory_files.h"

namespace ts {

std::optional<std::string> MemoryFiles::ReadAll(const std::string& path) {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

std::string MemoryFiles::ReadAt(const std::string& path, uint64_t offset, size_t count) {
    const auto it = files.find(path);
    // Checked first because substr throws for a start past the end. A count that is too long is
    // clipped: 5 bytes from offset 8 of 10 gives 2.
    if (it == files.end() || offset >= it->second.size()) return {};
    return it->second.substr(static_cast<size_t>(offset), count);
}

bool MemoryFiles::WriteAll(const std::string& path, std::string_view bytes) {
    if (bytes.size() > kMaxFileSize) return false;
    files[path] = std::string(bytes);
    return true;
}

bool MemoryFiles::WriteAt(const std::string& path, uint64_t offset, std::string_view bytes) {
    if (offset > kMaxFileSize || bytes.size() > kMaxFileSize - offset) return false;
    std::string& file = files[path];
    const size_t end = static_cast<size_t>(offset) + bytes.size();
    // Fills a gap with zeros, as a sparse file reads: "xy" at offset 5 of "abc" gives 7 bytes, two
    // of them zero.
    if (file.size() < end) file.resize(end, '\0');
    file.replace(static_cast<size_t>(offset), bytes.size(), bytes);
    return true;
}

bool MemoryFiles::Rename(const std::string& from, const std::string& to) {
    const auto it = files.find(from);
    if (it == files.end()) return false;
    // Taken out before the erase, which destroys the entry.
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[to] = std::move(bytes);
    return true;
}

bool MemoryFiles::Remove(const std::string& path) {
    files.erase(path);
    return true;
}

}  // namespace ts
