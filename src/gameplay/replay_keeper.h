#pragma once
// Where the game keeps its replays, in the data folder (the browser's is in its storage too):
//   replays/best-<world>-<level>.tsr   the best attempt at each level (highest score, then fastest)
//   replays/best-arcade.tsr            the best run of the arcade world
//   replays/recent-00.tsr .. -19.tsr   the last 20 attempts, a ring whose newest slot is in recent.idx
// The writes go to the save writer like every other save; the frame only hands over the bytes.
#include "gameplay/replay_format.h"
#include "platform/files/file_system.h"

#include <string>

namespace ts {

inline constexpr int kRecentReplays = 20;

namespace replay_files {
std::string Folder(const std::string& dataDirectory);
std::string BestPath(const std::string& dataDirectory, int world, int level);
std::string RecentPath(const std::string& dataDirectory, int slot);
std::string RecentIndexPath(const std::string& dataDirectory);
}  // namespace replay_files

// `candidate` beats `kept` as the best at its level.
bool BetterAttempt(const Replay& candidate, const Replay& kept);

// Writes the replay into the next recent slot and, when it is the best so far, as its level's
// best. Runs on the save writer's thread (or on the frame where there is none).
bool StoreReplay(FileSystem& files, const std::string& dataDirectory, const Replay& replay, std::string& failed);

// Hands the replay of a finished attempt to the save writer.
void KeepReplay(const Replay& replay);

}  // namespace ts
