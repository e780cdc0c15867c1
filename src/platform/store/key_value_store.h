#pragma once
// The persistent key-value store the game keeps its settings and progress in. Keys are
// case-sensitive; values are int, float or text. Writes stay in memory until Flush(), which
// replaces the file atomically and keeps the previous good copy beside it. With a SaveWriter
// the replace happens on the writer's thread: Flush() only encodes and hands the bytes over,
// FlushNow() also waits for the disk.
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

class SaveWriter;

// A key with its type and what a read of it yields while it is missing; the game's keys are
// constants of these (services/persisted_keys.h), so a key is always read with its own default.
struct IntKey {
    std::string_view name;
    int missing;
};
struct TextKey {
    std::string_view name;
    std::string_view missing;
};

// The atomic replace of a store file with the given bytes; false (and the failed step) on failure,
// with no temp file left behind.
bool WriteStoreFile(FileSystem& files, const std::string& path, std::string_view bytes, std::string& failed);

class KeyValueStore {
public:
    using Value = std::variant<int, float, std::string>;

    KeyValueStore(FileSystem& files, std::string path);   // path of the store file; nothing read yet

    bool Load();                                           // reads the file (or its good copy); false when neither was readable
    bool Flush();                                          // atomic replace; false on failure, values stay in memory for the next try.
                                                           // With a writer: handed over (true); a failure is retried by the next flush
    bool FlushNow();                                       // Flush, then wait for the writer; true when everything handed over is on disk
    bool Dirty() const { return dirty_; }                  // changed since the last flush (with a writer: since the last hand-over)
    void UseWriter(SaveWriter* writer) { writer_ = writer; }   // nullptr: flushes write on the caller's thread
    SaveWriter* Writer() const { return writer_; }
    // The newest state did not reach the disk. Without a writer: the latest flush that had changes
    // to write did not write them. With one, only the writer knows: its reported failure of this
    // store's chain, until something of the chain is written again; exact after FlushNow, which
    // waits, and between a hand-over and its write the last outcome the writer reported.
    bool LastFlushFailed() const;

    int GetInt(std::string_view key, int fallback = 0) const;                     // fallback when missing or not an int
    float GetFloat(std::string_view key, float fallback = 0.f) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // Typed reads and writes of the game's keys.
    int Get(const IntKey& key) const { return GetInt(key.name, key.missing); }
    std::string Get(const TextKey& key) const { return GetString(key.name, key.missing); }
    void Set(const IntKey& key, int value) { SetInt(key.name, value); }
    void Set(const TextKey& key, std::string_view value) { SetString(key.name, value); }
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    std::vector<std::pair<std::string, std::string>> Entries() const;   // every key with its value as text, sorted by key
    const std::string& Path() const { return path_; }

private:
    void Put(std::string_view key, Value value);            // replaces value and type; dirty only on a change
    bool FlushHere();                                       // the replace on the caller's thread

    FileSystem& files_;
    std::string path_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    SaveWriter* writer_ = nullptr;
    bool lastFlushFailed_ = false;   // without a writer: the outcome of the latest flush that wrote
};

}  // namespace ts
