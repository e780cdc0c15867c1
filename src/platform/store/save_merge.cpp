// Merging the copies of a saved folder: files whole, the key-value store key by key.
#include "platform/store/save_merge.h"

#include <set>

namespace ts {
namespace {

// A three-way choice for one value, shared by whole files and single keys. With base 5, mine 7 and
// stored 9 the result is 7; with base 5, mine 5 and stored 9 it is 9.
template <typename T>
std::optional<T> Merge3(const std::optional<T>& base, const std::optional<T>& mine, const std::optional<T>& stored) {
    if (mine != base) return mine;   // changed here (or deleted here): this copy's
    return stored ? stored : mine;
}

std::optional<StoreValues> Decode(const std::optional<std::string>& file) {
    if (!file) return std::nullopt;
    return DecodeStore(*file);
}

std::optional<StoreValue> Lookup(const std::optional<StoreValues>& values, const std::string& key) {
    if (!values) return std::nullopt;
    const auto it = values->find(key);
    if (it == values->end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::optional<std::string> MergeCopies(const SaveCopies& c) { return Merge3(c.base, c.mine, c.stored); }

std::optional<std::string> MergeStoreFiles(const SaveCopies& files, const StoreKeyRule& rule) {
    const std::optional<StoreValues> base = Decode(files.base), mine = Decode(files.mine), stored = Decode(files.stored);
    if (!mine && !stored) return MergeCopies(files);   // nothing to read key by key
    // The union of the keys in the three copies, so a key present in just one of them still gets a
    // decision.
    std::set<std::string> keys;
    for (const auto* values : {&base, &mine, &stored})
        if (*values)
            for (const auto& [key, value] : **values) keys.insert(key);
    StoreValues merged;
    for (const std::string& key : keys) {
        StoreValueCopies c{Lookup(base, key), Lookup(mine, key), Lookup(stored, key)};
        std::optional<StoreValue> value = rule ? rule(key, c) : std::nullopt;
        // A rule that returns nullopt lands here, so a rule can set a key's value but cannot
        // delete the key by itself.
        if (!value) value = Merge3(c.base, c.mine, c.stored);
        // A key that comes out as nullopt is left out, which is how a deletion reaches the merged
        // file.
        if (value) merged.emplace(key, std::move(*value));
    }
    return EncodeStore(merged);
}

}  // namespace ts
