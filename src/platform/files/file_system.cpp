// The file writes a player's data depends on, each one a test can make fail.
#include "platform/files/file_system.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {
namespace {

// Closes on every exit path; a close error on a written file is reported by CloseChecked.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    bool CloseChecked() {
        const int fd = fd_;
        // Cleared before the close, so the destructor cannot close the same number again after
        // another thread has been given it.
        fd_ = -1;
        return ::close(fd) == 0;   // no retry on EINTR: Linux has already released the descriptor
    }

private:
    int fd_;
};

// Returns an Fd even on failure, so callers must test ok() before using it. O_CLOEXEC keeps the
// descriptor from leaking into programs the process starts; mode matters only together with
// O_CREAT.
Fd OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return Fd(fd);
}

// Compares by subtraction because offset + count could wrap around. With offset at kMax - 4, a
// count of 4 fits and 5 does not. The casts to off_t in WriteFully and ReadFully rely on this
// check or on offsets that start at 0.
bool OffsetFits(uint64_t offset, size_t count) {
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    return offset <= kMax && count <= kMax - offset;
}

// pwrite until every byte is down; short writes and interrupted calls just continue.
bool WriteFully(int fd, uint64_t offset, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too: without progress the loop would never end.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// pread until count bytes or the end of the file.
bool ReadFully(int fd, uint64_t offset, size_t count, std::string& out) {
    // May throw for a huge count, which is why ReadAll and ReadAt catch bad_alloc and
    // length_error.
    out.resize(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out.data() + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    // Drops the unread tail: asking for 100 bytes at offset 4 of a 10-byte file leaves 6. Reaching
    // the end is a success, so callers tell it by the size.
    out.resize(done);
    return true;
}

bool FsyncRetrying(int fd) {
    int rc;
    do rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeOneDir(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0755) == 0) return true;
    // EEXIST is also what a regular file of that name gives, so only a real directory passes. This
    // also accepts a folder that another process made first.
    return errno == EEXIST && IsDirectory(dir);
}

std::string JoinPath(std::string base, std::string_view leaf) {
    if (base.empty() || base.back() != '/') base += '/';
    base += leaf;
    return base;
}

std::string EnvOrEmpty(const char* name) {
    // getenv gives null for an unset variable, from which a string must not be built. Unset and
    // empty look the same to callers.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeDirectory() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

class DiskFileSystem final : public FileSystem {
public:
    bool Exists(const std::string& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    std::optional<std::string> ReadAll(const std::string& path) override {
        Fd fd = OpenRetrying(path, O_RDONLY);
        struct stat st {};
        // Opening a directory read-only succeeds, so the type is checked, and on the open
        // descriptor rather than the path, which could point elsewhere by then.
        if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        try {
            std::string out;
            const size_t chunk = 1 << 16;
            for (;;) {   // the size from fstat is only a hint: the file may grow while we read
                const size_t before = out.size();
                std::string piece;
                if (!ReadFully(fd.get(), before, chunk, piece)) return std::nullopt;
                out += piece;
                // A short piece means the end of the file. A file of exactly 65536 bytes needs a
                // second round, which reads nothing and returns.
                if (piece.size() < chunk) return out;
            }
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        } catch (const std::length_error&) {
            return std::nullopt;
        }
    }

    // A failure gives an empty string, the same as an offset past the end, so callers cannot tell
    // the two apart.
    std::string ReadAt(const std::string& path, uint64_t offset, size_t count) override {
        Fd fd = OpenRetrying(path, O_RDONLY);
        std::string out;
        if (!fd.ok() || !OffsetFits(offset, count)) return {};
        try {
            if (!ReadFully(fd.get(), offset, count, out)) return {};
        } catch (const std::bad_alloc&) {
            return {};
        } catch (const std::length_error&) {
            return {};
        }
        return out;
    }

    bool WriteAll(const std::string& path, std::string_view bytes) override {
        Fd fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The close is part of the result because some file systems report a failed write only
        // then. If an earlier step fails, the destructor closes the descriptor.
        return fd.ok() && WriteFully(fd.get(), 0, bytes) && fd.CloseChecked();
    }

    bool WriteAt(const std::string& path, uint64_t offset, std::string_view bytes) override {
        // Checked before the open, so a refused write does not create an empty file.
        if (!OffsetFits(offset, bytes.size())) return false;
        Fd fd = OpenRetrying(path, O_WRONLY | O_CREAT, 0644);
        return fd.ok() && WriteFully(fd.get(), offset, bytes) && fd.CloseChecked();
    }

    bool Sync(const std::string& path) override {
        // fsync flushes the file's data whichever descriptor wrote it, so a fresh read-only one is
        // enough after WriteAll has closed its own.
        Fd fd = OpenRetrying(path, O_RDONLY);
        return fd.ok() && FsyncRetrying(fd.get());
    }

    bool SyncDir(const std::string& dir) override {
        // ParentDirectory gives an empty string for a bare name, which here means the current
        // folder.
        Fd fd = OpenRetrying(dir.empty() ? std::string(".") : dir, O_RDONLY | O_DIRECTORY);
        return fd.ok() && FsyncRetrying(fd.get());
    }

    bool Rename(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }

    bool Remove(const std::string& path) override {
        // A missing file counts as removed, so cleanup can run without knowing whether the file
        // was ever made.
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    }

    bool MakeDirs(const std::string& dir) override {
        if (dir.empty() || IsDirectory(dir)) return true;
        // Makes each parent in turn, then the full path after the loop: "/a/b" gives "/a", then
        // "/a/b". The search starts at 1 so that a leading slash does not yield an empty name.
        for (size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1)) {
            if (dir[slash - 1] == '/') continue;   // "a//b"
            if (!MakeOneDir(dir.substr(0, slash))) return false;
        }
        return MakeOneDir(dir);
    }
};

}  // namespace

std::unique_ptr<FileSystem> MakeDiskFileSystem() { return std::make_unique<DiskFileSystem>(); }

std::string ResolveDataDirectory(const std::string& override_dir) {
    if (!override_dir.empty()) return override_dir;
    if (std::string dir = EnvOrEmpty("TAPSPHERE_DATA_DIR"); !dir.empty()) return dir;
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (std::string xdg = EnvOrEmpty("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return JoinPath(xdg, "tapsphere");
    return JoinPath(HomeDirectory(), ".local/share/tapsphere");
}

bool CanWriteIn(FileSystem& files, const std::string& dir) {
    if (!files.MakeDirs(dir)) return false;
    const std::string probe = JoinPath(dir, ".write-probe");
    const bool ok = files.WriteAll(probe, "ok") && files.Sync(probe);
    // Runs whatever the outcome, since a failed write or sync may still have left the probe
    // behind. Its own result does not affect the answer.
    files.Remove(probe);
    return ok;
}

std::string ParentDirectory(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;          // "a/b/" names b
    // Searches back from the last character of the trimmed name: "a/b/" has end 3, finds the slash
    // at 1 and returns "a". A bare "a" finds none and gives an empty string; "/a" and "/" both
    // give "/".
    const size_t slash = path.rfind('/', end - (end > 0 ? 1 : 0));
    if (end == 0 || slash == std::string::npos) return {};
    size_t parent_end = slash;
    while (parent_end > 0 && path[parent_end - 1] == '/') --parent_end;   // "a//b" → "a"
    return parent_end == 0 ? std::string("/") : path.substr(0, parent_end);
}

bool ReplaceFile(FileSystem& files, const std::string& path, std::string_view bytes, std::string& failed) {
    const std::string dir = ParentDirectory(path);
    // Next to the target, so the rename stays within one folder and can replace it atomically.
    const std::string tmp = path + ".tmp";
    if (!files.MakeDirs(dir)) {
        failed = "creating " + dir;
        return false;
    }
    // The order carries the guarantee: the data is synced before the rename, or a crash could
    // leave the final name on incomplete content. The old file stays untouched until the rename.
    if (!files.WriteAll(tmp, bytes)) failed = "writing " + tmp;
    else if (!files.Sync(tmp)) failed = "syncing " + tmp;
    else if (!files.Rename(tmp, path)) failed = "renaming " + tmp;
    else if (!files.SyncDir(dir)) {
        failed = "syncing " + dir;   // renamed already: no temp file left
        return false;
    } else {
        return true;
    }
    files.Remove(tmp);
    return false;
}

}  // namespace ts
