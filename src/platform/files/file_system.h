#pragma once
// Every file write whose loss would cost a player's data goes through FileSystem, so that a
// test can make the k-th write, fsync or rename fail and see that nothing committed is lost.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ts {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual bool Exists(const std::string& path) = 0;                              // a regular file is there
    virtual std::optional<std::string> ReadAll(const std::string& path) = 0;       // whole file as bytes; nullopt if unreadable
    virtual std::string ReadAt(const std::string& path, uint64_t offset, size_t count) = 0;  // up to count bytes; short or empty past the end
    virtual bool WriteAll(const std::string& path, std::string_view bytes) = 0;    // create or truncate, then write
    virtual bool WriteAt(const std::string& path, uint64_t offset, std::string_view bytes) = 0;  // create if missing; never truncates or shortens
    virtual bool Sync(const std::string& path) = 0;                                // fsync of a file
    virtual bool SyncDir(const std::string& dir) = 0;                              // fsync of a folder (after a rename)
    virtual bool Rename(const std::string& from, const std::string& to) = 0;       // atomic replace within a folder
    virtual bool Remove(const std::string& path) = 0;                              // true when gone afterwards
    virtual bool MakeDirs(const std::string& dir) = 0;                             // mkdir -p
};

// The real disk.
std::unique_ptr<FileSystem> MakeDiskFileSystem();

// Resolves the persistent data directory: an explicit override (the --data-dir flag) wins, then
// $TAPSPHERE_DATA_DIR, then $XDG_DATA_HOME/tapsphere, then ~/.local/share/tapsphere. Not created.
std::string ResolveDataDirectory(const std::string& override_dir = {});

// The folder can be made and a small file written, synced and removed in it: false for a
// read-only or full disk, or a file standing where a folder of the path should be. Run once at
// start, before the first frame, so that the game can tell the player instead of losing progress
// quietly.
bool CanWriteIn(FileSystem& files, const std::string& dir);

// Parent folder of a path ("" for a bare name).
std::string ParentDirectory(const std::string& path);

// Replaces a small whole file so that a crash leaves the old or the new one: its folder made, a
// temp file written and synced, renamed over path, the folder synced. false and the failed step in
// `failed` otherwise; a temp file left by a failed step is removed (on a full disk it would only
// take the space the next try needs).
bool ReplaceFile(FileSystem& files, const std::string& path, std::string_view bytes, std::string& failed);

}  // namespace ts
