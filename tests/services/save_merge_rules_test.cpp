// Two tabs' saves merged by what the game's values mean.
#include "services/level_data.h"
#include "services/persisted_keys.h"
#include "services/save_merge_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace ts {
namespace {

using namespace std::string_literals;
using Value = std::optional<StoreValue>;

TEST(SaveMergeRules, ValuesMergeByWhatTheyMean) {
    struct Case {
        std::string_view key;
        Value base, mine, stored, merged;   // merged nullopt: the plain rule decides
    };
    const Case cases[] = {
        {keys::kHighScore.name, 4, 7, 9, 9},                  // the other tab's better best stays
        {keys::kHighScore.name, 9, 9, 4, 9},                  // an older, lower best never wins
        {keys::kWorldMax.name, 1, 3, 2, 3},
        {keys::kTotalLevel.name, 10, 10, 12, 12},
        {keys::kHelpLevelUsed.name, 0, 0, 1, 1},
        {keys::kCoins.name, 100, 120, 90, 110},               // earned here, spent there: both count
        {keys::kCoins.name, 100, 20, 50, 0},                  // never below nothing
        {keys::kCoins.name, std::nullopt, 30, 50, 80},        // missing reads as 0
        {keys::kPlayTimes.name, 5, 6, 8, 9},
        {keys::kStickUnlocked.name, ",0,"s, ",0,3,"s, ",0,5,"s, ",0,5,3,"s},
        {keys::kStickUnlocked.name, ",0,"s, ",0,"s, ",0,5,"s, ",0,5,"s},
        {keys::kSound.name, 0, 1, 0, std::nullopt},           // a setting: whoever changed it
        {keys::kHighScore.name, 4, 7, std::nullopt, std::nullopt},   // nothing stored: the plain rule keeps mine
    };
    for (const Case& c : cases) EXPECT_EQ(MergeGameKey(c.key, {c.base, c.mine, c.stored}), c.merged) << c.key;
}

std::string Slots(std::initializer_list<std::string> records) {
    std::string file;
    for (const std::string& r : records) {
        std::string slot = r;
        slot.resize(LevelDataStore::kSlotSize, '\0');
        file += slot;
    }
    return file;
}

TEST(SaveMergeRules, EachWorldsSlotComesFromTheTabThatGotFurther) {
    const std::string base = Slots({"1,1,0,", "1,1,0,", "2,5,0,"});
    const std::string mine = Slots({"3,3,0,", "1,1,0,", "5,5,1,"});     // world 0 and 2 played here
    const std::string stored = Slots({"1,1,0,", "4,4,0,", "8,8,0,"});   // world 1 and 2 played further there
    EXPECT_EQ(MergeLevelFile({base, mine, stored}), Slots({"3,3,0,", "4,4,0,", "8,8,0,"}));
    // A world written only here lengthens the file; the stored one's last slot is kept whole.
    const std::string longer = Slots({"1,1,0,", "1,1,0,", "2,5,0,", "1,2,0,"});
    EXPECT_EQ(MergeLevelFile({base, longer, stored}), Slots({"1,1,0,", "4,4,0,", "8,8,0,", "1,2,0,"}));
}

TEST(SaveMergeRules, TheMergedLevelFileComesWithItsOwnChecksum) {
    const std::string base = Slots({"1,1,0,"}), mine = Slots({"2,2,0,"}), stored = Slots({"1,1,0,", "3,3,0,"});
    const StoreValues store = {{std::string(keys::kLevelDataHash.name), "old"s}, {std::string(keys::kHighScore.name), 3}};
    SaveFolderCopies folder;
    folder[std::string(kLevelDataFileName)] = {base, mine, stored};
    folder[std::string(kStoreFileName)] = {EncodeStore(store), EncodeStore(store), EncodeStore(store)};
    const auto checksum = [](std::string_view text) { return "sum of " + std::to_string(text.size()); };
    const MergedFolder merged = MergeGameSaves(folder, checksum);
    const std::string file = *merged.at(std::string(kLevelDataFileName));
    EXPECT_EQ(file, Slots({"2,2,0,", "3,3,0,"}));
    const auto values = DecodeStore(*merged.at(std::string(kStoreFileName)));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at(std::string(keys::kLevelDataHash.name)), StoreValue(checksum(file)));
    // The same file on both sides (key-store mode keeps it empty): its checksum key is left as it is.
    folder[std::string(kLevelDataFileName)] = {""s, ""s, ""s};
    const auto same = DecodeStore(*MergeGameSaves(folder, checksum).at(std::string(kStoreFileName)));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->at(std::string(keys::kLevelDataHash.name)), StoreValue("old"s));
}

}  // namespace
}  // namespace ts
