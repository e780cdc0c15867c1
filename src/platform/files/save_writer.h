#pragma once
// The one thread that writes the saves, so that a frame hands over bytes and never waits for a
// write, an fsync or a rename.
//
// Jobs belong to a chain (the files whose order matters to each other: the store and the level
// file are one) and run in the order they were handed over. A failed job stops its chain until
// the next hand-over or Retry, which tries it again: the jobs behind it may rely on it having
// reached the disk (the level file's slot is only written once the store holds the record that
// lets a crash be undone). A new state of a file replaces a queued state of it that has not
// started, unless a step of the chain lies between them: only the newest state is written,
// nothing committed later is lost and nothing is written out of order.
//
// Failures are reported once per chain, one log line, on the caller's thread at its next
// hand-over or wait; the chain logs again only after it has written something.
#include "platform/files/file_system.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ts {

// A browser build has no threads (they would need cross-origin isolation from every host): there
// the saves are written on the frame, into the in-memory file system the page syncs to storage.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kSaveThreadAvailable = false;
#else
inline constexpr bool kSaveThreadAvailable = true;
#endif

class SaveWriter {
public:
    // Puts one job on the disk; on failure names the step that failed in `failed`.
    using Write = std::function<bool(FileSystem& files, std::string& failed)>;

    explicit SaveWriter(FileSystem& files);
    ~SaveWriter();   // stopped chains get a last try, every queued job runs, then the thread is joined
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    void SubmitState(const std::string& chain, const std::string& file, Write write);   // the whole new content of file
    void SubmitStep(const std::string& chain, Write write);   // never replaced, never overtaken within its chain
    void Retry();                                             // stopped chains go again
    bool WaitIdle();   // until every handed-over job has had its try; true when nothing is left unwritten
    bool Pending();    // something is queued, running, or waiting for a retry
    // A job of the chain failed and nothing of the chain has been written since: what is known
    // of its newest state without waiting (after WaitIdle, the outcome of every hand-over).
    bool Failing(const std::string& chain);

    FileSystem& files() { return files_; }
    std::thread::id ThreadId() const { return thread_.get_id(); }

private:
    struct Job {
        std::string chain, file;   // file empty: a step
        Write write;
    };

    void Run();
    bool TakeRunnable(Job& job);                   // under the lock: the first job of a chain that is not stopped
    void Finish(Job job, bool ok, const std::string& failed);   // under the lock
    void ReportFailures(std::unique_lock<std::mutex>& lock);    // logs outside the lock

    FileSystem& files_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_;
    std::set<std::string> stopped_;    // chains whose first job failed, until the next retry
    std::set<std::string> reported_;   // chains whose failure has been logged since they last wrote
    std::vector<std::string> reports_; // failures not yet logged
    int running_ = 0;
    bool quitting_ = false;
    std::thread thread_;   // last: it starts once everything it uses exists
};

}  // namespace ts
