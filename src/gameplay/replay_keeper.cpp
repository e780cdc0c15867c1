/*
 * Encodes a finished attempt once and writes the bytes into a ring of recent replays, then as its
 * level's best if they beat the one on disk. KeepReplay is the way in from the frame: it queues
 * StoreReplay on the save writer, or runs it at once where there is none. The next slot and the
 * best to beat are read back from the files each time, so two stores into one folder must not
 * overlap.
 */
#include "gameplay/replay_keeper.h"

#include "platform/engine/engine.h"
#include "platform/files/save_writer.h"
#include "platform/store/key_value_store.h"
#include "text/text_parse.h"

#include <fmt/format.h>

#include <memory>

namespace ts {
namespace {

constexpr const char* kChain = "replays";

// A torn write must not leave half a replay where a whole one was: a copy beside it, then a rename.
bool WriteWhole(FileSystem& files, const std::string& path, std::string_view bytes) {
    const std::string part = path + ".part";
    // Synced before the rename, or a power cut could leave the final name on bytes that never
    // reached the disk.
    return files.WriteAll(part, bytes) && files.Sync(part) && files.Rename(part, path);
}

// After slot 4 comes 5, after 19 comes 0. A missing index, text that is no number or a slot
// outside the ring starts again at 0.
int NextRecentSlot(FileSystem& files, const std::string& dir) {
    const auto text = files.ReadAll(replay_files::RecentIndexPath(dir));
    const int last = text ? ParseInt(*text).value_or(-1) : -1;
    return last >= 0 && last < kRecentReplays ? (last + 1) % kRecentReplays : 0;
}

}  // namespace

namespace replay_files {
std::string Folder(const std::string& dir) { return dir + "/replays"; }
std::string BestPath(const std::string& dir, int world, int level) {
    // World 0 shares one best among all its levels.
    return world == 0 ? Folder(dir) + "/best-arcade.tsr" : fmt::format("{}/best-{}-{}.tsr", Folder(dir), world, level);
}
std::string RecentPath(const std::string& dir, int slot) { return fmt::format("{}/recent-{:02}.tsr", Folder(dir), slot); }
std::string RecentIndexPath(const std::string& dir) { return Folder(dir) + "/recent.idx"; }
}  // namespace replay_files

bool BetterAttempt(const Replay& candidate, const Replay& kept) {
    if (candidate.score != kept.score) return candidate.score > kept.score;
    if (candidate.success != kept.success) return candidate.success;
    // A full tie gives false, so the kept replay stays and nothing is rewritten.
    return candidate.Seconds() < kept.Seconds();
}

bool StoreReplay(FileSystem& files, const std::string& dir, const Replay& replay, std::string& failed) {
    const std::string bytes = EncodeReplay(replay);
    if (!files.MakeDirs(replay_files::Folder(dir))) {
        failed = "making the replays folder";
        return false;
    }
    const int slot = NextRecentSlot(files, dir);
    // The replay goes first, the index second: if the second write fails, the index still names
    // the older slot and the next attempt takes this one again.
    if (!WriteWhole(files, replay_files::RecentPath(dir, slot), bytes) ||
        !WriteWhole(files, replay_files::RecentIndexPath(dir), std::to_string(slot))) {
        failed = "writing the last attempt's replay";
        return false;
    }
    const std::string best = replay_files::BestPath(dir, replay.world, replay.level);
    std::string why;
    const auto old = files.ReadAll(best);
    // A best that is missing, damaged or from another build decodes to nothing, and the new
    // attempt replaces it whatever its score.
    const auto kept = old ? DecodeReplay(*old, why) : std::nullopt;
    if (kept && !BetterAttempt(replay, *kept)) return true;
    if (!WriteWhole(files, best, bytes)) {
        failed = "writing the best attempt's replay";
        return false;
    }
    return true;
}

void KeepReplay(const Replay& replay) {
    Engine& engine = E();
    const std::string dir = engine.DataDirectory();
    if (dir.empty()) return;
    SaveWriter* writer = engine.prefs().Writer();
    if (!writer) {   // the browser: written on the frame into the folder the page keeps
        std::string failed;
        StoreReplay(engine.files(), dir, replay, failed);
        return;
    }
    // The step can run after this call has returned, so it holds its own copy of the replay and of
    // the folder's name.
    auto copy = std::make_shared<const Replay>(replay);
    writer->SubmitStep(kChain, [dir, copy](FileSystem& files, std::string& failed) {
        return StoreReplay(files, dir, *copy, failed);
    });
}

}  // namespace ts
