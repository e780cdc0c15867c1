// The persistent key-value store of settings and progress.
#include "platform/store/key_value_store.h"

#include "platform/engine/log.h"
#include "platform/files/save_writer.h"
#include "platform/store/store_format.h"

#include <bit>
#include <cstdint>

namespace ts {
namespace {

constexpr int kMaxSetAside = 100;   // .corrupt, .corrupt.1 … .corrupt.99, then the last is reused

enum class CopyState { Missing, Unreadable, Damaged, Good };

struct Copy {
    CopyState state = CopyState::Missing;
    StoreValues values;
};

Copy ReadCopy(FileSystem& files, const std::string& path) {
    if (!files.Exists(path)) return {};
    const auto bytes = files.ReadAll(path);
    if (!bytes) return {CopyState::Unreadable, {}};
    auto values = DecodeStore(*bytes);
    if (!values) return {CopyState::Damaged, {}};
    return {CopyState::Good, std::move(*values)};
}

// Moves a damaged file out of the way under the first free numbered name, keeping it for a
// post-mortem rather than deleting what might be a player's only trace of their progress.
std::optional<std::string> SetAside(FileSystem& files, const std::string& path) {
    std::string target;
    for (int n = 0; n < kMaxSetAside; ++n) {
        target = n == 0 ? path + ".corrupt" : fmt::format("{}.corrupt.{}", path, n);
        if (!files.Exists(target)) break;
    }
    if (!files.Rename(path, target)) return std::nullopt;
    return target;
}

void ReportDamaged(const std::string& path, const std::optional<std::string>& aside, std::string_view outcome) {
    if (aside) Log::Warn("Save store {} is damaged; set aside as {}; {}", path, *aside, outcome);
    else Log::Warn("Save store {} is damaged and could not be set aside; {}", path, outcome);
}

bool IsGoodStoreFile(FileSystem& files, const std::string& path) {
    return ReadCopy(files, path).state == CopyState::Good;
}

// Floats compare by their bits, so -0 replaces 0 and a NaN rewrite is not a change.
bool SameValue(const StoreValue& a, const StoreValue& b) {
    const float* fa = std::get_if<float>(&a);
    const float* fb = std::get_if<float>(&b);
    if (fa && fb) return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(*fb);
    return a == b;
}

void KeepPreviousCopy(FileSystem& files, const std::string& path) {
    if (!IsGoodStoreFile(files, path)) return;
    const std::string backup_path = path + ".bak";
    if (!files.Rename(path, backup_path))
        Log::Warn("Save store {}: the previous copy could not be kept as {}; saving without it", path, backup_path);
}

bool FlushFailed(const std::string& path, std::string_view step) {
    Log::Warn("Save store {} was not saved: {} failed", path, step);
    return false;
}

}  // namespace

// Order of steps, so that a failure or a crash after any one of them leaves a complete good copy:
// the new file is whole and on disk before anything is renamed; the current file becomes the
// backup in one rename, and the new one takes its name in another. Between the two, only the
// backup holds the committed values, and Load reads it. A current file that is not good is never
// made the backup, so a good backup is never replaced by a bad one.
// A failed step after the temp file exists removes it: on a full disk it would be an empty or
// cut file that no load reads, only taking the space a later flush needs.
// The backup is a second line of defence, never a condition of the save: when the current file
// cannot become the backup (a folder or an unwritable entry holds its name), the new file still
// replaces the current one in one rename, so a good copy is on disk at every moment; only the
// older copy is not kept this time.
bool WriteStoreFile(FileSystem& files, const std::string& path, std::string_view bytes, std::string& failed) {
    const std::string dir = ParentDirectory(path);
    const std::string temp_path = path + ".tmp";
    if (!files.MakeDirs(dir)) {
        failed = "creating its folder";
        return false;
    }
    if (!files.WriteAll(temp_path, bytes)) {
        failed = "writing " + temp_path;
    } else if (!files.Sync(temp_path)) {
        failed = "syncing " + temp_path;
    } else {
        KeepPreviousCopy(files, path);
        if (!files.Rename(temp_path, path)) {
            failed = "renaming " + temp_path;
        } else if (!files.SyncDir(dir)) {
            failed = "syncing its folder";   // the temp file already has the store's name
            return false;
        } else {
            return true;
        }
    }
    files.Remove(temp_path);
    return false;
}

KeyValueStore::KeyValueStore(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

bool KeyValueStore::Load() {
    values_.clear();
    dirty_ = false;
    Copy primary = ReadCopy(files_, path_);
    if (primary.state == CopyState::Good) {
        values_ = std::move(primary.values);
        return true;
    }
    const std::string backup_path = path_ + ".bak";
    Copy backup = ReadCopy(files_, backup_path);
    const bool restored = backup.state == CopyState::Good;
    const std::string outcome = restored ? "loaded the previous copy " + backup_path : "no good copy left, starting empty";
    if (primary.state == CopyState::Damaged) ReportDamaged(path_, SetAside(files_, path_), outcome);
    if (primary.state == CopyState::Unreadable) Log::Warn("Save store {} could not be read; {}", path_, outcome);
    if (backup.state == CopyState::Damaged) ReportDamaged(backup_path, SetAside(files_, backup_path), outcome);
    if (restored) {
        values_ = std::move(backup.values);
        // The next flush puts a main file back, unless one is there that only failed to read
        // this time: that one may be newer than the backup, so only a real change replaces it.
        dirty_ = primary.state != CopyState::Unreadable;
        return true;
    }
    return primary.state == CopyState::Missing && backup.state == CopyState::Missing;
}

// With a writer the frame only encodes: the bytes are a snapshot, so values set after this call
// wait for the next flush, and a failed write keeps its snapshot queued for the retry.
bool KeyValueStore::Flush() {
    if (!writer_) return FlushHere();
    if (!dirty_) {
        writer_->Retry();
        return true;
    }
    writer_->SubmitState(path_, path_, [path = path_, bytes = EncodeStore(values_)](FileSystem& files, std::string& failed) {
        return WriteStoreFile(files, path, bytes, failed);
    });
    dirty_ = false;
    return true;
}

bool KeyValueStore::FlushNow() {
    if (!writer_) return FlushHere();
    Flush();
    return writer_->WaitIdle();
}

bool KeyValueStore::LastFlushFailed() const {
    return writer_ ? writer_->Failing(path_) : lastFlushFailed_;
}

bool KeyValueStore::FlushHere() {
    if (!dirty_) return true;
    std::string failed;
    if (!WriteStoreFile(files_, path_, EncodeStore(values_), failed)) {
        lastFlushFailed_ = true;
        return FlushFailed(path_, failed);
    }
    dirty_ = false;
    lastFlushFailed_ = false;
    return true;
}

int KeyValueStore::GetInt(std::string_view key, int fallback) const {
    const auto it = values_.find(key);
    const int* v = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
    const auto it = values_.find(key);
    const float* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    const auto it = values_.find(key);
    const std::string* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
}

void KeyValueStore::SetInt(std::string_view key, int value) { Put(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Put(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void KeyValueStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void KeyValueStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::Entries() const {
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.emplace_back(key, FormatStoreValue(value));
    return out;
}

// Writing the value a key already holds leaves the store clean: the game re-saves settings
// on every menu visit, and an unchanged store need not touch the disk.
void KeyValueStore::Put(std::string_view key, Value value) {
    const auto it = values_.find(key);
    if (it != values_.end() && SameValue(it->second, value)) return;
    values_.insert_or_assign(std::string(key), std::move(value));
    dirty_ = true;
}

}  // namespace ts
