// The game's keys and level file merged by meaning.
#include "services/save_merge_rules.h"

#include "services/level_data.h"
#include "services/persisted_keys.h"
#include "services/saturating.h"
#include "services/stick_list.h"
#include "text/text_parse.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace ts {
namespace {

// Merges two writers' saves, using the base they last shared to tell what this copy changed.
// MergeGameSaves picks a merger for each file by its name, MergeGameKey applies a key's rule
// within the store file, and MergeLevelFile chooses slot by slot. A nullopt from a key rule leaves
// that key to the plain rule. The level checksum is computed last, because it depends on the
// merged level file and has to be written into the already merged store.
enum class Meaning { Highest, Count, Union };
struct KeyMeaning {
    std::string_view key;
    Meaning meaning;
    // Stands in for an absent base in Count; the other two rules do not read it.
    int missing;
};
// A key that is not listed here, such as the stick in use or the sound setting, gets the plain
// rule.
constexpr std::array kMeanings{
    KeyMeaning{keys::kHighScore.name, Meaning::Highest, keys::kHighScore.missing},
    KeyMeaning{keys::kWorldMax.name, Meaning::Highest, keys::kWorldMax.missing},
    KeyMeaning{keys::kTotalLevel.name, Meaning::Highest, keys::kTotalLevel.missing},
    KeyMeaning{keys::kHelpLevelUsed.name, Meaning::Highest, keys::kHelpLevelUsed.missing},
    KeyMeaning{keys::kHelpP2PRuleReaded.name, Meaning::Highest, keys::kHelpP2PRuleReaded.missing},
    KeyMeaning{keys::kCoins.name, Meaning::Count, keys::kCoins.missing},
    KeyMeaning{keys::kHintTotal.name, Meaning::Count, keys::kHintTotal.missing},
    KeyMeaning{keys::kPlayTimes.name, Meaning::Count, keys::kPlayTimes.missing},
    KeyMeaning{keys::kStickUnlocked.name, Meaning::Union, 0},
};

// An absent value and one of another type both give nullopt, so callers handle them alike.
std::optional<int> Int(const std::optional<StoreValue>& v) {
    if (!v) return std::nullopt;
    if (const int* i = std::get_if<int>(&*v)) return *i;
    return std::nullopt;
}

std::optional<std::string> Text(const std::optional<StoreValue>& v) {
    if (!v) return std::nullopt;
    if (const std::string* s = std::get_if<std::string>(&*v)) return *s;
    return std::nullopt;
}

std::optional<StoreValue> Highest(const StoreValueCopies& c) {
    const std::optional<int> mine = Int(c.mine), stored = Int(c.stored);
    if (!mine || !stored) return std::nullopt;   // one side missing or not a number: the plain rule
    return std::max(*mine, *stored);
}

// Another writer's earnings and this one's both count: what this copy added (or spent) since it
// last met the stored value goes onto the stored value.
std::optional<StoreValue> Count(const StoreValueCopies& c, int missing) {
    const std::optional<int> mine = Int(c.mine), stored = Int(c.stored);
    if (!mine || !stored) return std::nullopt;
    // Without a base the whole of mine beyond the default counts as this copy's change: missing 0,
    // mine 30 and stored 50 give 80.
    const int base = Int(c.base).value_or(missing);
    // In 64 bits, since the difference of two ints can overflow an int.
    const int64_t change = static_cast<int64_t>(*mine) - base;
    // Base 100, mine 130 and stored 150 give 180. Spending on both sides could go below zero, so
    // base 100, mine 20 and stored 50 give 0 instead of -30.
    const int64_t sum = std::clamp<int64_t>(*stored + change, 0, std::numeric_limits<int>::max());
    return static_cast<int>(sum);
}

std::optional<StoreValue> Union(const StoreValueCopies& c) {
    const std::optional<std::string> mine = Text(c.mine), stored = Text(c.stored);
    if (!mine || !stored) return std::nullopt;
    // Starting from the stored list keeps its entries and their order; only entries it lacks are
    // appended, so a stick missing from one side is never lost.
    std::string merged = *stored;
    for (const std::string& entry : ReadStickList(*mine))
        if (!entry.empty() && !StickListHas(merged, entry)) AppendToStickList(merged, entry);
    return merged;
}

// The highest level a slot's record reached; 0 when it holds none.
int SlotReach(const std::optional<std::string>& file, size_t slot) {
    if (!file || file->size() <= slot) return 0;
    const std::string_view text = std::string_view(*file).substr(slot, LevelDataStore::kSlotSize);
    // The level is the field between the first two commas: a slot that begins "3,17," reaches 17.
    // The search stays inside this slot, so commas of the next one do not count.
    const size_t first = text.find(','), second = first == std::string_view::npos ? first : text.find(',', first + 1);
    if (second == std::string_view::npos) return 0;
    // A field that is not a number counts as 0, like an empty slot.
    return ParseInt(text.substr(first + 1, second - first - 1)).value_or(0);
}

// A slot beyond the end of a file, or in an absent one, is empty. With no base, every non-empty
// slot of mine therefore counts as changed.
std::string_view Slot(const std::optional<std::string>& file, size_t at) {
    if (!file || file->size() <= at) return {};
    return std::string_view(*file).substr(at, LevelDataStore::kSlotSize);
}

}  // namespace

std::optional<StoreValue> MergeGameKey(std::string_view key, const StoreValueCopies& copies) {
    const auto it = std::find_if(kMeanings.begin(), kMeanings.end(), [&](const KeyMeaning& m) { return m.key == key; });
    if (it == kMeanings.end()) return std::nullopt;
    switch (it->meaning) {
        case Meaning::Highest: return Highest(copies);
        case Meaning::Count: return Count(copies, it->missing);
        case Meaning::Union: return Union(copies);
    }
    return std::nullopt;
}

std::optional<std::string> MergeLevelFile(const SaveCopies& c) {
    // Slots can be compared only when both files exist; otherwise the plain rule decides for the
    // whole file.
    if (!c.mine || !c.stored) return MergeCopies(c);
    const size_t length = std::max(c.mine->size(), c.stored->size());
    std::string merged;
    merged.reserve(length);
    for (size_t at = 0; at < length; at += LevelDataStore::kSlotSize) {
        const bool changedHere = Slot(c.mine, at) != Slot(c.base, at);
        // A changed slot wins ties but not a shorter reach: 12 here against 15 stored keeps the
        // stored one. An unchanged slot gives way to the stored one, unless the stored file ends
        // before it.
        const bool takeMine = changedHere ? SlotReach(c.mine, at) >= SlotReach(c.stored, at) : c.stored->size() <= at;
        std::string slot(takeMine ? Slot(c.mine, at) : Slot(c.stored, at));
        // A slot ends where its file ends; one inside the merged file is whole.
        if (at + LevelDataStore::kSlotSize < length) slot.resize(LevelDataStore::kSlotSize, '\0');
        // Slots before the last are padded to full size by now, so the next one lands at its own
        // multiple of kSlotSize.
        merged += slot;
    }
    return merged;
}

MergedFolder MergeGameSaves(const SaveFolderCopies& folder, const std::function<std::string(std::string_view)>& levelChecksum) {
    MergedFolder merged;
    for (const auto& [name, copies] : folder) {
        if (name == kStoreFileName) merged[name] = MergeStoreFiles(copies, MergeGameKey);
        else if (name == kLevelDataFileName) merged[name] = MergeLevelFile(copies);
        else merged[name] = MergeCopies(copies);
    }
    // The level file and its checksum move together: a merged file gets its own. (When both
    // sides hold the same file, as in key-store mode's empty one, its checksum key merged as any.)
    const auto level = merged.find(kLevelDataFileName);
    const auto store = merged.find(kStoreFileName);
    // Both files must have survived the merge and a checksum function must be given; otherwise the
    // checksum key stays as the store merge left it.
    if (level == merged.end() || !level->second || store == merged.end() || !store->second || !levelChecksum) return merged;
    const SaveCopies& levelCopies = folder.find(kLevelDataFileName)->second;
    if (level->second == levelCopies.mine && level->second == levelCopies.stored) return merged;
    std::optional<StoreValues> values = DecodeStore(*store->second);
    // A merged store that cannot be decoded is returned as it is, not replaced by one holding just
    // the checksum.
    if (!values) return merged;
    (*values)[std::string(keys::kLevelDataHash.name)] = levelChecksum(*level->second);
    store->second = EncodeStore(*values);
    return merged;
}

}  // namespace ts
