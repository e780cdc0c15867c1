#pragma once
// The game's saved folder merged from two writers' copies (platform/store/save_merge.h), by what
// its values mean: a best score, the highest world, the levels completed and the seen-once flags
// only grow (the higher wins); unlocked sticks only grow (the union); the coin, hint and play
// counters add what this copy changed to what is stored; the rest is this copy's where it changed
// it. A world's slot in the level file is this copy's where it changed it, unless the stored one
// reached further; the level file's checksum is made again for the merged file.
#include "platform/store/save_merge.h"

#include <functional>
#include <string>
#include <string_view>

namespace ts {

std::optional<StoreValue> MergeGameKey(std::string_view key, const StoreValueCopies& copies);
std::optional<std::string> MergeLevelFile(const SaveCopies& copies);
// levelChecksum: the "LevelDataHash" of a level file's text.
MergedFolder MergeGameSaves(const SaveFolderCopies& folder, const std::function<std::string(std::string_view)>& levelChecksum);

}  // namespace ts
