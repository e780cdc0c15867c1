/*
 * Checks the three-way merge of a save, with base as the last common copy, mine as this session's
 * and stored as what storage holds now. One test merges whole texts by which side changed them.
 * The others encode stores, merge them key by key and decode the result, so they compare values
 * and not bytes.
 */
#include "platform/store/save_merge.h"

#include <gtest/gtest.h>

#include <string>

namespace ts {
namespace {

using namespace std::string_literals;
using Text = std::optional<std::string>;

TEST(SaveMerge, AFileGoesToWhoeverChangedIt) {
    struct Case {
        const char* what;
        Text base, mine, stored, merged;
    };
    const Case cases[] = {
        {"unchanged here: the stored copy, newer", "a"s, "a"s, "b"s, "b"s},
        {"changed here: this copy", "a"s, "c"s, "b"s, "c"s},
        {"removed here: removed", "a"s, std::nullopt, "b"s, std::nullopt},
        {"new elsewhere: taken in", std::nullopt, std::nullopt, "b"s, "b"s},
        {"storage cleared: written again, not lost", "a"s, "a"s, std::nullopt, "a"s},
        {"new here", std::nullopt, "c"s, std::nullopt, "c"s},
    };
    for (const Case& c : cases) EXPECT_EQ(MergeCopies({c.base, c.mine, c.stored}), c.merged) << c.what;
}

TEST(SaveMerge, TheStoreMergesKeyByKeyWithTheKeysOwnRule) {
    const StoreValues base = {{"Sound", 0}, {"Best", 4}, {"Name", "a"s}};
    const StoreValues mine = {{"Sound", 1}, {"Best", 4}, {"Name", "a"s}};   // this tab turned sound off
    const StoreValues stored = {{"Sound", 0}, {"Best", 9}, {"Name", "b"s}, {"Coins", 5}};   // another scored, renamed, earned
    // Returning nullopt leaves a key to the ordinary merge: Sound 0, 1, 0 gives 1 and Name a, a, b
    // gives b. Both copies are tested before they are dereferenced, as either side may lack the
    // key.
    const StoreKeyRule highest = [](std::string_view key, const StoreValueCopies& c) -> std::optional<StoreValue> {
        if (key != "Best" || !c.mine || !c.stored) return std::nullopt;
        return std::max(std::get<int>(*c.mine), std::get<int>(*c.stored));
    };
    const Text merged = MergeStoreFiles({EncodeStore(base), EncodeStore(mine), EncodeStore(stored)}, highest);
    ASSERT_TRUE(merged);
    const StoreValues expected = {{"Sound", 1}, {"Best", 9}, {"Name", "b"s}, {"Coins", 5}};
    EXPECT_EQ(DecodeStore(*merged), expected);
}

TEST(SaveMerge, ADamagedStoredStoreCountsAsMissing) {
    const StoreValues mine = {{"Best", 4}};
    // The unreadable stored text adds no keys, so Best exists only in mine and its 4 survives.
    const Text merged = MergeStoreFiles({std::nullopt, EncodeStore(mine), "garbage"s}, {});
    ASSERT_TRUE(merged);
    EXPECT_EQ(DecodeStore(*merged), mine);
}

}  // namespace
}  // namespace ts
