#pragma once
// The progress of every world: one 50-byte slot per world in the level file, guarded by the
// "LevelDataHash" checksum in the key-value store (or, in key-store mode, one key per world
// with its own check digits).
//
// A save must never cost a player the progress of the other worlds. Before a slot is written
// the store records, flushed, the checksum the file will have afterwards and an undo copy of
// the file as it is (with its checksum); only then is the slot written, synced, and the new
// checksum stored. So wherever a crash or a failed write stops a save, the start check finds
// the file matching the stored checksum or the recorded next one, or puts the undo copy back,
// and keeps the progress. A file changed outside the game (or kept while the store that holds
// its checksum was lost) matches none of them and no save was in flight: it is not trusted, and
// set aside as a ".corrupt" copy before the worlds start afresh.
//
// When the store has a SaveWriter, every step of a save is handed to it in this same order on
// the store's chain (the record flush, the slot write and its sync, the checksum flush): the
// writer runs a chain in order and stops it at a failure, so the disk goes through the same
// states as it would with the writes done here, only later, and a crash leaves one of them.
#include "platform/files/file_system.h"
#include "platform/store/key_value_store.h"
#include "checksums/hashing.h"
#include "checksums/md5_hex.h"

#include <optional>
#include <string>
#include <string_view>

namespace ts {

// As read, every field lies in its range: a record written by hand with huge numbers must not
// build a level of millions of cells or overflow the next win.
struct WorldRecord {
    int currentLevel = 1;        // level the world's next play starts: 1 .. kLevelsPerWorld
    int maxLevel = 1;            // highest level unlocked: 1 .. kLevelsPerWorld + 1 (one past the last once it is won)
    int frontierAttempts = 0;    // attempts at the highest level while it is the current one: 0 or more
    bool operator==(const WorldRecord&) const = default;
};

std::string WorldRecordText(int currentLevel, int maxLevel, int frontierAttempts);   // "a,b,c,"

class LevelDataStore {
public:
    static constexpr int kSlotSize = 50;     // bytes per world in the level file
    static constexpr int kMaxWorlds = 1000;  // slots beyond this are refused: a bad index must not grow the file
    static constexpr int kLevelsPerWorld = 100;   // levels of every level world
    // The file never reaches past the last world's slot (a record text is shorter than a slot),
    // so a longer file is not one the game wrote, and it is never read whole.
    static constexpr uint64_t kMaxFileBytes = static_cast<uint64_t>(kMaxWorlds) * kSlotSize;

    LevelDataStore(FileSystem& files, KeyValueStore& store, const std::string& dataDirectory,
                   std::string packId, const Hashing& hashing, bool useLevelDataFile = true);

    const std::string& LevelDataPath() const { return path_; }
    bool UsesLevelDataFile() const { return useLevelDataFile_; }

    void OpenLevelDataFile();                // start: check an existing file, else create it empty
    bool VerifyLevelData(bool reset);        // true when the file matches (after any crash repair); reset empties it otherwise
    WorldRecord LoadWorldRecord(int world);  // (1, 1, 0) for a world never written or not readable as a record
    void SaveWorldRecord(int world, int currentLevel, int maxLevel, int frontierAttempts, bool refresh);
    void StoreLevelDataHash();               // "LevelDataHash" = checksum of the file as it is now, flushed
    std::string Checksum(std::string_view fileText);   // what "LevelDataHash" holds for a file of this text

private:
    struct PendingSave;

    std::optional<std::string> ReadFile();   // a missing file reads as empty; nullopt when unreadable
    std::optional<std::string> CurrentText();   // the file as the saves left it: the writer's image, else the disk
    bool CheckFile(bool reset);
    bool Oversized();                        // longer than kMaxFileBytes, found without reading it
    void StartAfresh(bool exists, const std::string& text, const std::string& stored);
    bool SetAside(std::string_view why);     // renamed to a free ".corrupt" name, with one line saying why
    bool WriteSlot(int world, const std::string& record, const std::string& before, std::string after);
    std::optional<PendingSave> LoadPending();   // nullopt unless the undo copy is one the game made
    bool RecordPending(int world, const std::string& before, const std::string& next);
    bool Acceptable(const std::string& checksum, const std::optional<PendingSave>& pending) const;
    bool RepairFromUndo(const std::string& text, const PendingSave& pending);
    bool ReplaceFile(const std::string& text);
    void Adopt(const std::string& checksum);
    void ClearPending();
    void DropPendingKeys(std::string_view why);   // ClearPending and flush, when there is anything
    bool FlushStore(std::string_view what);
    void SaveToFile(int world, const std::string& record, bool refresh);
    void SaveToStore(int world, const std::string& record);
    std::optional<WorldRecord> ParseRecord(std::string_view text, bool withCheckDigits) const;

    FileSystem& files_;
    KeyValueStore& store_;
    std::string dir_;
    std::string path_;
    std::string packId_;
    const Hashing& hashing_;
    bool useLevelDataFile_;
    Md5Hasher md5_;
    std::optional<std::string> image_;   // with a writer: the file as handed over (nullopt: unreadable)
    bool imageKnown_ = false;
    bool waitForFlushes_ = false;        // during the start check
};

}  // namespace ts
