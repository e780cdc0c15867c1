#pragma once
// The persistent key-value store the game keeps its settings and progress in. Keys are
// case-sensitive; values are int, float or text. Writes stay in memory until Flush(), which
// replaces the file atomically and keeps the previous good copy beside it.
//
// Beside the store file live path + ".tmp" (a flush in progress), path + ".bak" (the previous
// good copy, read when the file is missing or damaged) and path + ".corrupt[.N]" (damaged files
// set aside by Load). A read of a key holding another type yields the fallback: no conversions.
#include "platform/files/file_system.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ts {

class KeyValueStore {
public:
    using Value = std::variant<int, float, std::string>;

    KeyValueStore(FileSystem& files, std::string path);   // path of the store file; nothing read yet

    bool Load();                                           // reads the file (or its good copy); false when neither was readable
    bool Flush();                                          // atomic replace; false on failure, values stay in memory for the next try
    bool Dirty() const { return dirty_; }
    bool LastFlushFailed() const { return lastFlushFailed_; }   // the latest flush that had changes to write did not write them

    int GetInt(std::string_view key, int fallback = 0) const;                     // fallback when missing or not an int
    float GetFloat(std::string_view key, float fallback = 0.f) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    std::vector<std::pair<std::string, std::string>> Entries() const;   // every key with its value as text, sorted by key
    const std::string& Path() const { return path_; }

private:
    void Put(std::string_view key, Value value);            // replaces value and type; dirty only on a change

    FileSystem& files_;
    std::string path_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    bool lastFlushFailed_ = false;
};

}  // namespace ts
