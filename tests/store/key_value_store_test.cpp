/*
 * Checks the key-value store through its public calls, from typed values in memory to the saved
 * file and back. Setters and deletes change memory and mark the store dirty; Flush writes the
 * file, and Load replaces memory with what was saved. Tests of the saved contents therefore flush
 * first, then read through a second store or the fixture's Reloaded. Two tests put a
 * FaultyFileSystem between store and disk, to count writes or make a chosen call fail.
 */
#include "platform/files/faulty_file_system.h"
#include "store/store_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ts {
namespace {

using namespace std::string_literals;

class KeyValueStoreTest : public StoreTest {};

// The value keeps its type, because the round trip must bring back the type as well as the
// contents.
struct Awkward {
    std::string key;
    KeyValueStore::Value value;
};

// Builds an equal list on each call, so writing and checking work from the same data. NaN is left
// out because the floats here are compared bit by bit, while a NaN only has to come back as some
// NaN.
std::vector<Awkward> AwkwardEntries() {
    const float inf = std::numeric_limits<float>::infinity();
    // The s suffix matters where a text contains a zero byte: "a\0b\0"s keeps all four bytes,
    // while a plain literal would end after the a.
    return {
        {"COINS", INT_MAX},
        {"coins", INT_MIN},              // keys are case-sensitive
        {"Coins", 0},
        {"", "empty key"s},
        {"tab\tin key", -1},
        {"line\nbreak\r\n", "value\twith\ttabs"s},
        {"back\\slash\\", "\\n is not a newline\\"s},
        {"nul\0inside"s, "a\0b\0"s},
        {"世界", "ワールド 🌍"s},
        {"\x01\x7f\xff\xfe", "\xc3\x28 invalid UTF-8 kept as bytes"s},
        {"empty", ""s},
        {"looks like trailer", "END\t0\t0000000000000000"s},
        {"looks like header", "TAPSPHERE-STORE\t1\n"s},
        {"f.half", 1.5f},
        {"f.tenth", 0.1f},
        {"f.negzero", -0.0f},
        {"f.tiny", std::numeric_limits<float>::denorm_min()},
        {"f.max", std::numeric_limits<float>::max()},
        {"f.lowest", std::numeric_limits<float>::lowest()},
        {"f.inf", inf},
        {"f.-inf", -inf},
    };
}

// A variant holds one alternative at a time, so just one of these setters runs for an entry.
void SetValue(KeyValueStore& store, const Awkward& e) {
    if (auto i = std::get_if<int>(&e.value)) store.SetInt(e.key, *i);
    if (auto f = std::get_if<float>(&e.value)) store.SetFloat(e.key, *f);
    if (auto s = std::get_if<std::string>(&e.value)) store.SetString(e.key, *s);
}

TEST_F(KeyValueStoreTest, AwkwardKeysAndValuesSurviveARestartWithTheirTypes) {
    {
        // This store lives in its own block, so it is gone before the second one loads and the
        // values can only come from the file.
        KeyValueStore store(*disk_, StorePath());
        ASSERT_TRUE(store.Load());
        for (const auto& e : AwkwardEntries()) SetValue(store, e);
        store.SetFloat("f.nan", std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE(store.Flush());
    }
    KeyValueStore back(*disk_, StorePath());
    ASSERT_TRUE(back.Load());
    // Odd bytes, and texts that look like the file's own header or trailer, must not be taken for
    // damage.
    EXPECT_TRUE(warnings_.empty());
    for (const auto& e : AwkwardEntries()) {
        SCOPED_TRACE(testing::PrintToString(e.key));
        ASSERT_TRUE(back.HasKey(e.key));
        // The fallback 42 is not among the entries, so a value that lost its type would show up as
        // a mismatch.
        if (auto i = std::get_if<int>(&e.value)) {
            EXPECT_EQ(back.GetInt(e.key, 42), *i);
        } else if (auto f = std::get_if<float>(&e.value)) {
            // Compared as bits because == treats -0.0 and 0.0 as equal and would miss a lost sign.
            EXPECT_EQ(std::bit_cast<uint32_t>(back.GetFloat(e.key, 42.f)), std::bit_cast<uint32_t>(*f));
        } else {
            EXPECT_EQ(back.GetString(e.key, "fallback"), std::get<std::string>(e.value));
        }
    }
    EXPECT_TRUE(std::isnan(back.GetFloat("f.nan")));
    // The extra one is f.nan. The count also shows that no keys were merged, such as the three
    // spellings of coins.
    EXPECT_EQ(back.Entries().size(), AwkwardEntries().size() + 1);
}

TEST_F(KeyValueStoreTest, MissingKeysAndOtherTypesReadAsTheFallback) {
    KeyValueStore store(*disk_, StorePath());
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.GetInt("COINS"), 0);
    EXPECT_EQ(store.GetInt("P2PPort", 9050), 9050);
    EXPECT_EQ(store.GetFloat("Volume", 0.5f), 0.5f);
    EXPECT_EQ(store.GetString("StickUnlocked", ",0,"), ",0,");
    EXPECT_EQ(store.GetString("P2PUserName"), "");
    EXPECT_FALSE(store.HasKey("COINS"));

    store.SetFloat("x", 2.f);
    EXPECT_EQ(store.GetInt("x", 7), 7);   // no conversion from float
    EXPECT_EQ(store.GetString("x", "s"), "s");
    store.SetString("x", "12");
    EXPECT_EQ(store.GetInt("x", 7), 7);   // nor from text
    store.SetInt("x", 3);                 // a write replaces the type
    EXPECT_EQ(store.GetInt("x"), 3);
    EXPECT_EQ(store.GetString("x", "gone"), "gone");
    EXPECT_EQ(store.GetFloat("x", -1.f), -1.f);
}

TEST_F(KeyValueStoreTest, DeletesRemoveKeysAndReachTheDisk) {
    KeyValueStore store(*disk_, StorePath());
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetInt("c", 3);
    store.DeleteKey("b");
    store.DeleteKey("missing");
    EXPECT_FALSE(store.HasKey("b"));
    ASSERT_TRUE(store.Flush());
    // Reloaded gives each value as text, so the integer 1 appears as "1".
    EXPECT_EQ(Reloaded(StorePath()), (StoreEntries{{"a", "1"}, {"c", "3"}}));

    store.DeleteAll();
    EXPECT_TRUE(store.Entries().empty());
    // An emptied store still has to be written, or a and c would return at the next load.
    ASSERT_TRUE(store.Flush());
    EXPECT_TRUE(Reloaded(StorePath()).empty());
}

TEST_F(KeyValueStoreTest, EntriesAreSortedAndNumbersUseADot) {
    KeyValueStore store(*disk_, StorePath());
    store.SetString("b", "text");
    store.SetInt("B", INT_MIN);
    store.SetFloat("a", 1.5f);
    store.SetFloat("c", 0.1f);
    store.SetFloat("d", 1e20f);
    // Keys sort by byte, so "B" comes before "a" whatever the order of the writes. Floats use a
    // short form: 0.1f reads "0.1", not 0.100000001.
    EXPECT_EQ(store.Entries(), (StoreEntries{{"B", "-2147483648"}, {"a", "1.5"}, {"b", "text"},
                                             {"c", "0.1"}, {"d", "1e+20"}}));
}

TEST_F(KeyValueStoreTest, LoadReplacesWhatWasInMemory) {
    Commit(StorePath(), {{"saved", "yes"}});
    KeyValueStore store(*disk_, StorePath());
    // Set before Load, so it is lost: a value that should last has to be set after loading.
    store.SetInt("unsaved", 1);
    ASSERT_TRUE(store.Load());
    EXPECT_FALSE(store.HasKey("unsaved"));
    EXPECT_EQ(store.GetString("saved"), "yes");
    EXPECT_FALSE(store.Dirty());
}

TEST_F(KeyValueStoreTest, AMissingFileIsAnEmptyStoreAndFlushMakesItsFolder) {
    const std::string path = PathOf("not/yet/made/prefs.txt");
    KeyValueStore store(*disk_, path);
    // A file that is not there yet counts as a successful load, without a warning.
    ASSERT_TRUE(store.Load());
    EXPECT_TRUE(store.Entries().empty());
    store.SetInt("World", 2);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(Reloaded(path), (StoreEntries{{"World", "2"}}));
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(KeyValueStoreTest, OnlyChangesMakeTheStoreDirtyAndACleanFlushTouchesNothing) {
    FaultyFileSystem counting(*disk_);
    KeyValueStore store(counting, StorePath());
    ASSERT_TRUE(store.Load());
    EXPECT_FALSE(store.Dirty());
    store.SetInt("Sound", 1);
    EXPECT_TRUE(store.Dirty());
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(store.Dirty());

    store.SetInt("Sound", 1);   // same value
    store.DeleteKey("missing");
    EXPECT_FALSE(store.Dirty());
    // Drops the write of the first flush from the count, so a 0 below speaks for the clean flush
    // alone.
    counting.ResetCounts();
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(counting.Calls(FsOp::WriteAll), 0);

    // The type is part of the comparison, so going from integer 1 to float 1 is a change that must
    // be saved.
    store.SetFloat("Sound", 1.f);   // same number, other type
    EXPECT_TRUE(store.Dirty());
}

TEST_F(KeyValueStoreTest, AFailedFlushKeepsTheValuesAndTheNextOneRetries) {
    FaultyFileSystem faulty(*disk_);
    KeyValueStore store(faulty, StorePath());
    store.SetInt("COINS", 30);
    // Makes the first Sync fail, so Flush gets an error from the disk and has to report it.
    faulty.FailAt(FsOp::Sync, 1);
    EXPECT_FALSE(store.Flush());
    // The store must stay dirty here, since a clean store skips writing and the retry below would
    // save nothing.
    EXPECT_TRUE(store.Dirty());
    EXPECT_EQ(store.GetInt("COINS"), 30);
    ASSERT_EQ(warnings_.size(), 1u);   // a lost save is worth a line
    EXPECT_NE(warnings_[0].find(StorePath()), std::string::npos);

    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.Dirty());
    EXPECT_EQ(Reloaded(StorePath()), (StoreEntries{{"COINS", "30"}}));
}

}  // namespace
}  // namespace ts
