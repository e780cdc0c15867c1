// Every world's progress in the level file, guarded by its checksum.
#include "services/level_data.h"

#include "platform/engine/log.h"
#include "platform/files/save_writer.h"
#include "services/persisted_keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace ts {

namespace {

std::vector<std::string_view> SplitCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::optional<int64_t> ParseInt(std::string_view text) {   // whole decimal text, optional '-'
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0x0F]);
    }
    return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out(hex.size() / 2, '\0');
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, value, 16);
        if (ec != std::errc() || end != hex.data() + 2 * i + 2) return std::nullopt;
        out[i] = static_cast<char>(value);
    }
    return out;
}

uint64_t SlotOffset(int world) { return static_cast<uint64_t>(world) * LevelDataStore::kSlotSize; }

// The file as it is after writing record at offset: a gap reads as zero bytes, nothing shrinks.
std::string Patched(std::string text, uint64_t offset, std::string_view record) {
    if (text.size() < offset) text.resize(offset, '\0');
    text.replace(offset, std::min<size_t>(record.size(), text.size() - offset), record);
    return text;
}

}  // namespace

// The save in flight: the file's checksum after it, and the whole file before it with that
// file's checksum. The file is a few hundred bytes, so the undo copy holds all of it: whatever
// a crash did to the file (a torn slot, unsynced bytes lost), the copy puts it back exactly.
struct LevelDataStore::PendingSave {
    int world = 0;
    std::string base;     // checksum of `before`; without it a forged undo copy would be trusted
    std::string next;
    std::string before;
};

std::string WorldRecordText(int currentLevel, int maxLevel, int frontierAttempts) {
    return fmt::format("{},{},{},", currentLevel, maxLevel, frontierAttempts);
}

LevelDataStore::LevelDataStore(FileSystem& files, KeyValueStore& store, const std::string& dataDirectory,
                               std::string packId, const Hashing& hashing, bool useLevelDataFile)
    : files_(files),
      store_(store),
      dir_(dataDirectory),
      path_(dataDirectory + "/" + std::string(kLevelDataFileName)),
      packId_(std::move(packId)),
      hashing_(hashing),
      useLevelDataFile_(useLevelDataFile) {}

std::string LevelDataStore::Checksum(std::string_view fileText) {
    std::string text;
    text.reserve(packId_.size() + fileText.size());
    text.append(packId_).append(fileText);
    return md5_.Hex(text);
}

std::optional<std::string> LevelDataStore::ReadFile() {
    if (!files_.Exists(path_)) return std::string();
    if (Oversized()) return std::nullopt;
    auto text = files_.ReadAll(path_);
    if (text && text->size() > kMaxFileBytes) return std::nullopt;   // grew while it was read
    return text;
}

// One byte read at the bound tells, whatever the file's size, whether it is longer than the game
// ever makes it.
bool LevelDataStore::Oversized() { return !files_.ReadAt(path_, kMaxFileBytes, 1).empty(); }

// With a writer the file is what this run handed over to it (nothing else writes it once the
// start check is done), so reads come from that image and never from a file the writer may be
// halfway through.
std::optional<std::string> LevelDataStore::CurrentText() {
    SaveWriter* writer = store_.Writer();
    if (!writer) return ReadFile();
    if (!imageKnown_) {
        writer->WaitIdle();
        image_ = ReadFile();
        imageKnown_ = true;
    }
    return image_;
}

// A missing file goes through the check too: the undo copy of a save in flight can put it back,
// and a file lost while the store still holds its checksum is reported.
void LevelDataStore::OpenLevelDataFile() {
    if (SaveWriter* writer = store_.Writer()) writer->WaitIdle();   // saves handed over before the start
    files_.MakeDirs(dir_);
    VerifyLevelData(true);
    if (files_.Exists(path_)) return;
    const bool created = files_.WriteAll(path_, "");
    if (!created) Log::Warn("level data: cannot create {}", path_);
    image_ = std::string();
    imageKnown_ = created;
}

// The start check reads and repairs the file itself, so it waits for the writer first and
// waits for each of its own store flushes: its file writes and flushes stay in their order.
bool LevelDataStore::VerifyLevelData(bool reset) {
    SaveWriter* writer = store_.Writer();
    if (!writer) return CheckFile(reset);
    writer->WaitIdle();
    waitForFlushes_ = true;
    const bool ok = CheckFile(reset);
    waitForFlushes_ = false;
    image_ = ReadFile();
    imageKnown_ = true;
    return ok;
}

bool LevelDataStore::CheckFile(bool reset) {
    bool exists = files_.Exists(path_);
    if (exists && Oversized()) {   // never read, let alone hashed: it is not a file the game wrote
        if (!reset || !SetAside("is larger than the game ever writes")) return false;
        exists = false;            // an interrupted save can still be put back below
    }
    const auto text = exists ? ReadFile() : std::optional<std::string>(std::string());
    if (!text) {   // unreadable is not the same as changed: keep it for the next start
        Log::Warn("level data: {} is unreadable, left as it is", path_);
        return false;
    }
    const std::string checksum = Checksum(*text);
    const std::string stored = store_.GetString(keys::kLevelDataHash.name);
    const auto pending = LoadPending();
    if (checksum == stored) {
        DropPendingKeys("clearing a finished save");
        return true;
    }
    if (pending && (checksum == pending->next || checksum == pending->base)) {
        Adopt(checksum);   // a save stopped before its checksum reached the disk
        return true;
    }
    if (pending) {   // the file was hurt during a save: put the copy from before it back
        if (RepairFromUndo(*text, *pending)) return true;
        Log::Warn("level data: {} could not be put back, left for the next start", path_);
        return false;
    }
    DropPendingKeys("dropping a save record that does not hold");
    if (reset) StartAfresh(exists, *text, stored);
    return false;
}

// The file failed the check and no save was in flight. The game does not trust it, yet it may be
// the player's only copy of their progress (the store holding its checksum can be lost on its
// own), so it is set aside before the worlds start afresh; an empty or missing file is reported
// when the store says there was progress. The empty file's checksum is then kept, so the next
// start neither repeats the message nor takes the fresh file for a damaged one.
void LevelDataStore::StartAfresh(bool exists, const std::string& text, const std::string& stored) {
    if (exists && !text.empty()) {
        if (!SetAside(stored.empty() ? "has no checksum in the save store" : "does not match its checksum")) return;
    } else if (!stored.empty()) {
        Log::Warn("level data: {} is {} though progress was saved; every world starts afresh", path_,
                  exists ? "empty" : "missing");
    }
    if (!exists || !text.empty()) {
        if (!files_.WriteAll(path_, "")) {
            Log::Warn("level data: cannot create {}", path_);
            return;
        }
        files_.SyncDir(dir_);
    }
    if (!stored.empty()) Adopt(Checksum(""));
}

// Renamed, not copied: the file may be of any size. The names are those the store uses for its
// own damaged files, bounded the same way.
bool LevelDataStore::SetAside(std::string_view why) {
    constexpr int kMaxSetAside = 100;   // .corrupt, .corrupt.1 … .corrupt.99, then the last is reused
    std::string target;
    for (int n = 0; n < kMaxSetAside; ++n) {
        target = n == 0 ? path_ + ".corrupt" : fmt::format("{}.corrupt.{}", path_, n);
        if (!files_.Exists(target)) break;
    }
    if (!files_.Rename(path_, target)) {
        Log::Warn("level data: {} {} and could not be set aside; left as it is for the next start", path_, why);
        return false;
    }
    files_.SyncDir(dir_);
    Log::Warn("level data: {} {}; set aside as {}, every world starts afresh", path_, why, target);
    return true;
}

WorldRecord LevelDataStore::LoadWorldRecord(int world) {
    if (world < 0 || world >= kMaxWorlds) {
        Log::Warn("level data: no world {}", world);
        return {};
    }
    if (!useLevelDataFile_) {
        return ParseRecord(store_.GetString(WorldRecordKey(world)), true).value_or(WorldRecord{});
    }
    std::string slot;
    if (store_.Writer()) {
        const auto text = CurrentText();
        if (text && text->size() > SlotOffset(world)) slot = text->substr(SlotOffset(world), kSlotSize);
    } else {
        slot = files_.ReadAt(path_, SlotOffset(world), kSlotSize);
    }
    slot.resize(kSlotSize, '\0');   // past the end of the file reads as zero bytes
    return ParseRecord(slot, false).value_or(WorldRecord{});
}

void LevelDataStore::SaveWorldRecord(int world, int currentLevel, int maxLevel, int frontierAttempts,
                                     bool refresh) {
    if (world < 0 || world >= kMaxWorlds) {
        Log::Warn("level data: no world {}, record not saved", world);
        return;
    }
    const std::string record = WorldRecordText(currentLevel, maxLevel, frontierAttempts);
    if (useLevelDataFile_) {
        SaveToFile(world, record, refresh);
    } else {
        SaveToStore(world, record);
    }
}

void LevelDataStore::StoreLevelDataHash() {
    const auto text = CurrentText();
    if (!text) {
        Log::Warn("level data: {} is unreadable or longer than the game writes, checksum kept", path_);
        return;
    }
    store_.SetString(keys::kLevelDataHash.name, Checksum(*text));
    ClearPending();
    FlushStore("storing the checksum");
}

void LevelDataStore::SaveToStore(int world, const std::string& record) {
    store_.SetString(WorldRecordKey(world), record + hashing_.CheckDigits(record));
    FlushStore("saving a world record");
}

void LevelDataStore::SaveToFile(int world, const std::string& record, bool refresh) {
    auto before = CurrentText();
    if (!before) {
        Log::Warn("level data: {} is unreadable or longer than the game writes, record not saved", path_);
        return;
    }
    // An earlier save of this run that failed half-way leaves its record; a torn slot is put back
    // before this save builds on the file. (The writer's image is never torn: it retries instead.)
    if (const auto pending = LoadPending();
        !store_.Writer() && pending && !Acceptable(Checksum(*before), pending) && RepairFromUndo(*before, *pending)) {
        before = ReadFile();
        if (!before) return;
    }
    const uint64_t offset = SlotOffset(world);
    std::string after = Patched(*before, offset, record);
    if (!RecordPending(world, *before, Checksum(after))) return;
    if (!WriteSlot(world, record, *before, std::move(after))) return;
    if (refresh) StoreLevelDataHash();
}

// With a writer the slot goes into the store's chain right behind the flush of the save record,
// so it reaches the disk only after that record has, and before the checksum that follows it.
bool LevelDataStore::WriteSlot(int world, const std::string& record, const std::string& before, std::string after) {
    const uint64_t offset = SlotOffset(world);
    if (SaveWriter* writer = store_.Writer()) {
        writer->SubmitStep(store_.Path(), [path = path_, offset, record](FileSystem& files, std::string& failed) {
            if (!files.WriteAt(path, offset, record)) failed = "writing a slot of " + path;
            else if (!files.Sync(path)) failed = "syncing " + path;
            return failed.empty();
        });
        image_ = std::move(after);
        return true;
    }
    if (!files_.WriteAt(path_, offset, record)) {
        Log::Warn("level data: writing world {} failed, record not saved", world);
        if (const auto now = ReadFile(); now && *now != before) ReplaceFile(before);
        return false;
    }
    if (!files_.Sync(path_)) {   // the store still describes both states; the start check decides
        Log::Warn("level data: sync of {} failed", path_);
        return false;
    }
    return true;
}

bool LevelDataStore::RecordPending(int world, const std::string& before, const std::string& next) {
    const auto keep = [&](TextKey key) {
        return store_.HasKey(key.name) ? std::optional(store_.GetString(key.name)) : std::nullopt;
    };
    const auto oldNext = keep(keys::kLevelDataHashNext), oldUndo = keep(keys::kLevelDataUndo);
    store_.SetString(keys::kLevelDataHashNext.name, next);
    store_.SetString(keys::kLevelDataUndo.name, fmt::format("{},{},{}", world, Checksum(before), ToHex(before)));
    if (FlushStore("recording a save")) return true;
    // Without that record on disk a crash during the write could empty every world: skip it.
    const auto restore = [&](TextKey key, const std::optional<std::string>& old) {
        old ? store_.SetString(key.name, *old) : store_.DeleteKey(key.name);
    };
    restore(keys::kLevelDataHashNext, oldNext);
    restore(keys::kLevelDataUndo, oldUndo);
    return false;
}

std::optional<LevelDataStore::PendingSave> LevelDataStore::LoadPending() {
    const std::string next = store_.GetString(keys::kLevelDataHashNext.name);
    const std::string undo = store_.GetString(keys::kLevelDataUndo.name);
    const auto parts = SplitCommas(undo);
    if (next.empty() || parts.size() != 3 || parts[1].size() != 32) return std::nullopt;
    const auto world = ParseInt(parts[0]);
    auto before = FromHex(parts[2]);
    if (!world || *world < 0 || *world >= kMaxWorlds || !before) return std::nullopt;
    if (Checksum(*before) != parts[1]) return std::nullopt;   // not a copy the game made
    return PendingSave{static_cast<int>(*world), std::string(parts[1]), next, std::move(*before)};
}

bool LevelDataStore::Acceptable(const std::string& checksum, const std::optional<PendingSave>& pending) const {
    if (checksum == store_.GetString(keys::kLevelDataHash.name)) return true;
    return pending && (checksum == pending->next || checksum == pending->base);
}

bool LevelDataStore::RepairFromUndo(const std::string& text, const PendingSave& pending) {
    if (text != pending.before && !ReplaceFile(pending.before)) return false;
    Log::Warn("level data: put back as it was before an interrupted save of world {}", pending.world);
    Adopt(pending.base);
    return true;
}

bool LevelDataStore::ReplaceFile(const std::string& text) {
    const std::string temp = path_ + ".tmp";
    if (files_.WriteAll(temp, text) && files_.Sync(temp) && files_.Rename(temp, path_)) {
        files_.SyncDir(dir_);
        return true;
    }
    files_.Remove(temp);
    return false;
}

void LevelDataStore::Adopt(const std::string& checksum) {
    store_.SetString(keys::kLevelDataHash.name, checksum);
    ClearPending();
    FlushStore("adopting the saved level data");
}

void LevelDataStore::DropPendingKeys(std::string_view why) {
    if (!store_.HasKey(keys::kLevelDataHashNext.name) && !store_.HasKey(keys::kLevelDataUndo.name)) return;
    ClearPending();
    FlushStore(why);
}

void LevelDataStore::ClearPending() {
    store_.DeleteKey(keys::kLevelDataHashNext.name);
    store_.DeleteKey(keys::kLevelDataUndo.name);
}

bool LevelDataStore::FlushStore(std::string_view what) {
    if (waitForFlushes_ ? store_.FlushNow() : store_.Flush()) return true;
    Log::Warn("level data: store flush failed while {}", what);
    return false;
}

std::optional<WorldRecord> LevelDataStore::ParseRecord(std::string_view text, bool withCheckDigits) const {
    const auto parts = SplitCommas(text);
    if (parts.size() < 4) return std::nullopt;   // never written: quietly the default
    if (withCheckDigits) {
        const std::string_view record = text.substr(0, text.size() - parts[3].size());
        if (parts[3] != hashing_.CheckDigits(record)) return std::nullopt;
    }
    int64_t fields[3];
    for (int i = 0; i < 3; ++i) {
        const auto value = ParseInt(parts[i]);
        if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
            Log::Warn("level data: a world record has a field that is not a number");
            return std::nullopt;
        }
        fields[i] = *value;
    }
    if (fields[0] < 1 || fields[1] < 1 || fields[2] < 0) {
        Log::Warn("level data: a world record holds a level below 1 or negative attempts");
        return std::nullopt;
    }
    const WorldRecord record{std::min(static_cast<int>(fields[0]), kLevelsPerWorld),
                             std::min(static_cast<int>(fields[1]), kLevelsPerWorld + 1), static_cast<int>(fields[2])};
    if (record.currentLevel != fields[0] || record.maxLevel != fields[1])
        Log::Warn("level data: a world record holds level {} of {} beyond the world's {} levels, read as {} of {}",
                  fields[0], fields[1], kLevelsPerWorld, record.currentLevel, record.maxLevel);
    return record;
}

}  // namespace ts
