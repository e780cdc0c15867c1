// The one thread that writes the saves, so a frame never waits for a disk.
#include "platform/files/save_writer.h"

#include "platform/engine/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace ts {

// Run may lock mutex_ before this constructor returns, so thread_ must be initialized after every
// member Run uses.
SaveWriter::SaveWriter(FileSystem& files) : files_(files), thread_([this] { Run(); }) {}

SaveWriter::~SaveWriter() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        stopped_.clear();   // one last try for what failed before
    }
    wake_.notify_all();
    // Run leaves only when nothing runnable is left, so the queue is drained first. What remains
    // after the join failed again or waits behind such a job.
    thread_.join();
    std::unique_lock lock(mutex_);
    ReportFailures(lock);
    if (!queue_.empty()) Log::Warn("{} saves could not be written before quitting", queue_.size());
}

void SaveWriter::SubmitState(const std::string& chain, const std::string& file, Write write) {
    std::unique_lock lock(mutex_);
    stopped_.clear();
    bool replaced = false;
    // Looks from the newest job back and swaps the write in place, so many saves of one file cost
    // one write. With state A, then state B queued, a new A takes the first slot; with A, then a
    // step, it is appended after the step.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
        if (it->chain != chain) continue;
        if (it->file.empty()) break;   // a step of the chain: the new state must come after it
        if (it->file == file) {
            it->write = std::move(write);
            replaced = true;
            break;
        }
    }
    if (!replaced) queue_.push_back(Job{chain, file, std::move(write)});
    ReportFailures(lock);
    lock.unlock();
    wake_.notify_one();
}

void SaveWriter::SubmitStep(const std::string& chain, Write write) {
    std::unique_lock lock(mutex_);
    stopped_.clear();
    queue_.push_back(Job{chain, {}, std::move(write)});
    ReportFailures(lock);
    lock.unlock();
    wake_.notify_one();
}

void SaveWriter::Retry() {
    std::unique_lock lock(mutex_);
    const bool any = !stopped_.empty();
    // Clears every chain, but reported_ stays, so a chain that fails again is not warned about
    // twice.
    stopped_.clear();
    ReportFailures(lock);
    lock.unlock();
    if (any) wake_.notify_one();
}

bool SaveWriter::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] {
        // Jobs of stopped chains do not count, or a failing disk would block the caller forever.
        // They stay queued, so the result is then false.
        return running_ == 0 && std::none_of(queue_.begin(), queue_.end(),
                                             [&](const Job& j) { return !stopped_.contains(j.chain); });
    });
    ReportFailures(lock);
    return queue_.empty();
}

bool SaveWriter::Pending() {
    std::lock_guard lock(mutex_);
    return running_ > 0 || !queue_.empty();
}

bool SaveWriter::Failing(const std::string& chain) {
    std::lock_guard lock(mutex_);
    return reported_.contains(chain);
}

void SaveWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        Job job;
        wake_.wait(lock, [&] {
            return quitting_ || std::any_of(queue_.begin(), queue_.end(),
                                            [&](const Job& j) { return !stopped_.contains(j.chain); });
        });
        if (!TakeRunnable(job)) {
            if (quitting_) return;
            continue;
        }
        ++running_;
        // The write runs unlocked, so callers can submit meanwhile. The job is out of the queue by
        // now, so a newer state of its file is queued separately and Finish sorts out the two.
        lock.unlock();
        std::string failed;
        const bool ok = job.write(files_, failed);
        lock.lock();
        --running_;
        // Under the same lock as the decrement, so WaitIdle and Pending never see a failed job as
        // neither running nor queued.
        Finish(std::move(job), ok, failed);
        idle_.notify_all();
    }
}

bool SaveWriter::TakeRunnable(Job& job) {
    // The first job of a chain that is not stopped is also that chain's oldest, so order holds
    // within a chain while a stopped one does not hold up the others.
    const auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return !stopped_.contains(j.chain); });
    if (it == queue_.end()) return false;
    job = std::move(*it);
    queue_.erase(it);
    return true;
}

// A failed job goes back to the head of its chain, unless a newer state of the same file was
// handed over meanwhile with no step between them: that one is all the retry needs to write.
void SaveWriter::Finish(Job job, bool ok, const std::string& failed) {
    if (ok) {
        reported_.erase(job.chain);
        return;
    }
    stopped_.insert(job.chain);
    // Only the first failure since the chain's last success makes a report. It is stored here and
    // logged later by a thread that calls in, not by the writer.
    if (reported_.insert(job.chain).second) {
        reports_.push_back(fmt::format("Saving {} failed ({}); kept, and tried again with the next save",
                                       job.file.empty() ? job.chain : job.file, failed.empty() ? "no reason given" : failed));
    }
    bool superseded = false;
    for (const Job& later : queue_) {
        if (job.file.empty() || later.chain != job.chain) continue;
        // A step must follow the failed state, so the state is kept even if a newer one waits
        // behind that step.
        if (later.file.empty()) break;
        if (later.file == job.file) {
            superseded = true;
            break;
        }
    }
    if (!superseded) queue_.push_front(std::move(job));
}

void SaveWriter::ReportFailures(std::unique_lock<std::mutex>& lock) {
    if (reports_.empty()) return;
    std::vector<std::string> lines = std::move(reports_);
    reports_.clear();
    // Logging happens unlocked so that it cannot hold up the writer. The queue may change
    // meanwhile, so callers finish their own changes first and read the state again afterwards.
    lock.unlock();
    for (const auto& line : lines) Log::Warn("{}", line);
    lock.lock();
}

}  // namespace ts
