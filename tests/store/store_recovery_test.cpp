/*
 * Checks what loading does when the main store file is damaged or gone. The fixture commits two
 * saves, which leaves the newer in the main file and the older in the .bak file. The tests then
 * write bad bytes straight to disk, past the store, and open a new store to see which copy it
 * loads, what it warns and where the bad file went. The last test damages the file after loading
 * instead, to see what a flush does to the backup.
 */
#include "store/store_fixture.h"
#include "store/seal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ts {
namespace {

// Keys stand in sorted order because Entries() is compared as an ordered list.
const StoreEntries kOlder = {{"COINS", "40"}, {"StickUnlocked", ",0,3,"}};
const StoreEntries kNewer = {{"COINS", "55"}, {"StickUnlocked", ",0,3,7,"}, {"World", "2"}};

class StoreRecoveryTest : public StoreTest {
protected:
    // The main file holds kNewer and the backup kOlder, as after two saves.
    void SetUp() override {
        StoreTest::SetUp();
        Commit(StorePath(), kOlder);
        // The order matters: this second flush is what turns the first save into the backup, so a
        // fallback is recognised by kOlder coming back.
        Commit(StorePath(), kNewer);
        good_ = *disk_->ReadAll(StorePath());
    }
    bool Contains(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }
    std::string good_;
};

// One way to spoil a file: apply takes the good bytes and returns what is written in their place.
// The result must differ from the input, or the main file would load and no fallback would happen.
struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> apply;
};

// Toggles one bit, so the length stays the same and the byte surely changes. The 5 in 55 (0x35)
// becomes 1 (0x31), which gives 15: still a valid number, so only the checksum can tell. The index
// must lie inside the string.
std::string Flip(std::string s, size_t at) {
    s[at] = static_cast<char>(s[at] ^ 0x04);
    return s;
}

std::vector<Damage> Damages() {
    return {
        {"zero-filled", [](const std::string& s) { return std::string(s.size(), '\0'); }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"cut before the last newline", [](const std::string& s) { return s.substr(0, s.size() - 1); }},
        {"cut at half", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
        {"cut before the trailer", [](const std::string& s) { return s.substr(0, s.rfind("END")); }},
        {"value digit garbled", [](const std::string& s) { return Flip(s, s.find("55")); }},
        {"checksum garbled", [](const std::string& s) { return Flip(s, s.size() - 3); }},
        {"record dropped", [](const std::string& s) {
             const size_t at = s.find("i\tWorld");
             return s.substr(0, at) + s.substr(s.find('\n', at) + 1);
         }},
        {"garbage appended", [](const std::string& s) { return s + "i\tCOINS\t99999\n"; }},
        {"zeroed tail", [](const std::string& s) { return s.substr(0, 20) + std::string(s.size() - 20, '\0'); }},
        {"newer format version", [](const std::string& s) {   // sealed with a right checksum
             std::string body = s.substr(0, s.rfind("END"));
             // The character after the first tab is the format version in the header. The count of
             // 3 passed to Seal matches kNewer's records, so the version is the only thing wrong.
             body[body.find('\t') + 1] = '2';
             return Seal(body, 3);
         }},
    };
}

TEST_F(StoreRecoveryTest, ADamagedFileIsSetAsideWithOneWarningAndTheGoodCopyLoads) {
    for (const auto& damage : Damages()) {
        SCOPED_TRACE(damage.name);
        const std::string bad = damage.apply(good_);
        ASSERT_TRUE(disk_->WriteAll(StorePath(), bad));
        warnings_.clear();

        KeyValueStore store(*disk_, StorePath());
        EXPECT_TRUE(store.Load());
        EXPECT_EQ(store.Entries(), kOlder);
        // ASSERT rather than EXPECT, since the next lines index warnings_[0].
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_TRUE(Contains(warnings_[0], StorePath()));
        EXPECT_TRUE(Contains(warnings_[0], "set aside"));
        EXPECT_EQ(disk_->ReadAll(StorePath() + ".corrupt"), bad);   // kept, not deleted
        EXPECT_FALSE(disk_->Exists(StorePath()));

        EXPECT_TRUE(store.Dirty());   // so the next flush writes a main file again
        ASSERT_TRUE(store.Flush());
        warnings_.clear();
        EXPECT_EQ(Reloaded(StorePath()), kOlder);
        EXPECT_TRUE(warnings_.empty());

        ASSERT_TRUE(disk_->WriteAll(StorePath(), good_));   // back to the start for the next case
        // A leftover .corrupt file would push the next case's damaged file to .corrupt.1, and the
        // check of its name would fail.
        ASSERT_TRUE(disk_->Remove(StorePath() + ".corrupt"));
    }
}

TEST_F(StoreRecoveryTest, OnlyTheBackupLeftAfterACrashBetweenTheRenamesLoadsQuietly) {
    ASSERT_TRUE(disk_->Remove(StorePath()));
    KeyValueStore store(*disk_, StorePath());
    EXPECT_TRUE(store.Load());
    EXPECT_EQ(store.Entries(), kOlder);
    // A missing main file is not a damaged one: there is nothing to set aside, so nothing is
    // logged.
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(StoreRecoveryTest, WithoutAGoodCopyTheStoreStartsEmptyAndSaysSo) {
    ASSERT_TRUE(disk_->Remove(StorePath() + ".bak"));
    ASSERT_TRUE(disk_->WriteAll(StorePath(), std::string(good_.size(), '\0')));
    KeyValueStore store(*disk_, StorePath());
    // False means that a file was there but no copy could be read. With no files at all, as on a
    // new install, Load returns true.
    EXPECT_FALSE(store.Load());
    EXPECT_TRUE(store.Entries().empty());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_TRUE(Contains(warnings_[0], "starting empty"));
}

TEST_F(StoreRecoveryTest, BothCopiesDamagedAreBothSetAside) {
    ASSERT_TRUE(disk_->WriteAll(StorePath(), "garbage"));
    // Ten bytes end inside the header line, so the backup fails as well.
    ASSERT_TRUE(disk_->WriteAll(StorePath() + ".bak", good_.substr(0, 10)));
    KeyValueStore store(*disk_, StorePath());
    EXPECT_FALSE(store.Load());
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_EQ(warnings_.size(), 2u);
    EXPECT_TRUE(disk_->Exists(StorePath() + ".corrupt"));
    EXPECT_TRUE(disk_->Exists(StorePath() + ".bak.corrupt"));
}

TEST_F(StoreRecoveryTest, EachDamagedFileGetsItsOwnSetAsideName) {
    // The set-aside files are left in place here, so each round has to find the next free name.
    // Load can succeed in every round only if the flush of the round before left a good backup.
    for (const char* suffix : {".corrupt", ".corrupt.1", ".corrupt.2"}) {
        ASSERT_TRUE(disk_->WriteAll(StorePath(), std::string("damage ") + suffix));
        KeyValueStore store(*disk_, StorePath());
        EXPECT_TRUE(store.Load());
        EXPECT_EQ(disk_->ReadAll(StorePath() + suffix), std::string("damage ") + suffix);
        ASSERT_TRUE(store.Flush());
    }
}

TEST_F(StoreRecoveryTest, AFileDamagedSinceLoadingNeverReplacesTheGoodBackup) {
    KeyValueStore store(*disk_, StorePath());
    ASSERT_TRUE(store.Load());
    // The store already holds good values in memory and does not know that its file went bad. If
    // the flush simply renamed the main file to .bak, these zeros would replace the last good
    // older copy.
    ASSERT_TRUE(disk_->WriteAll(StorePath(), std::string(good_.size(), '\0')));
    store.SetInt("COINS", 60);
    ASSERT_TRUE(store.Flush());

    KeyValueStore backup(*disk_, StorePath() + ".bak");
    ASSERT_TRUE(backup.Load());
    EXPECT_EQ(backup.Entries(), kOlder);
    EXPECT_EQ(Reloaded(StorePath())[0], (std::pair<std::string, std::string>{"COINS", "60"}));
}

}  // namespace
}  // namespace ts
