#pragma once
// Two copies of the game writing one stored folder (two browser tabs): each writes back what it
// changed, merged into what is stored now, so neither replaces the other's newer progress. Each
// file comes in three copies: `base`, the stored one as this copy last read or wrote it; `mine`,
// this copy's now; `stored`, the stored one now. A missing copy is nullopt.
#include "platform/store/store_format.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ts {

struct SaveCopies {
    std::optional<std::string> base, mine, stored;
};
using SaveFolderCopies = std::map<std::string, SaveCopies, std::less<>>;
using MergedFolder = std::map<std::string, std::optional<std::string>, std::less<>>;

// What this copy changed wins, the rest comes from the stored copy. A stored file that is gone
// while this copy still has it (the storage was cleared) is written again rather than lost.
std::optional<std::string> MergeCopies(const SaveCopies& copies);

struct StoreValueCopies {
    std::optional<StoreValue> base, mine, stored;
};
// A key's own meaning when it has one (a best score only grows); nullopt: MergeCopies' rule.
using StoreKeyRule = std::function<std::optional<StoreValue>(std::string_view key, const StoreValueCopies& copies)>;

// The key-value store file key by key. A copy that does not decode counts as missing; nullopt when
// the result has no keys and no copy had any.
std::optional<std::string> MergeStoreFiles(const SaveCopies& files, const StoreKeyRule& rule);

}  // namespace ts
