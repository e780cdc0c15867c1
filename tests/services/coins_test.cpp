// Coins, unlocked sticks and the saved records through the persistent helper.
#include "support/services_fixture.h"

#include "platform/store/key_value_store.h"
#include "services/persisted_keys.h"

#include <limits>

namespace ts::test {
namespace {

class CoinsTest : public ServicesTest {
protected:
    // What a fresh process would read from disk.
    KeyValueStore Reread() {
        game().WaitForSaves();
        KeyValueStore disk(game().files(), dataDir() + "/" + std::string(kStoreFileName));
        disk.Load();
        return disk;
    }
};

TEST_F(CoinsTest, NewInstallStartsEmptyHandedWithStickZero) {
    Boot();
    EXPECT_EQ(GlobalHelper::GetCoins(), 0);
    EXPECT_EQ(prefs().GetInt(keys::kHintTotal.name), 0);
    EXPECT_EQ(GlobalHelper::UnlockedSticks(), ",0,");
    EXPECT_TRUE(GlobalHelper::IsStickUnlocked(0));
    EXPECT_FALSE(GlobalHelper::IsStickUnlocked(1));
    EXPECT_EQ(prefs().GetInt(keys::kStickId.name, keys::kStickId.missing), 0);
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(0), (WorldRecord{1, 1, 0}));
}

TEST_F(CoinsTest, AddingCoinsIsFlushedAndZeroWritesNothing) {
    Boot();
    GlobalHelper::AddCoins(0);
    EXPECT_FALSE(prefs().HasKey(keys::kCoins.name));
    GlobalHelper::AddCoins(27);
    EXPECT_EQ(GlobalHelper::GetCoins(), 27);
    EXPECT_EQ(Reread().GetInt(keys::kCoins.name), 27);   // on disk at once

    // Spending exactly the balance is allowed by the caller's check and leaves 0.
    const int cost = VexaGlobalConfig::Instance->continueCost;
    GlobalHelper::AddCoins(-7);
    ASSERT_GE(GlobalHelper::GetCoins(), cost);
    GlobalHelper::AddCoins(-cost);
    EXPECT_EQ(GlobalHelper::GetCoins(), 0);
    EXPECT_EQ(Reread().GetInt(keys::kCoins.name), 0);
}

TEST_F(CoinsTest, BalanceIsReadFromTheStoreAtStart) {
    prefs().SetInt(keys::kCoins.name, 140);
    Boot();
    EXPECT_EQ(GlobalHelper::coinCache, 140);
    EXPECT_EQ(GlobalHelper::GetCoins(), 140);
}

// "COINS" written into the store by hand: the balance reads within 0 .. the top of int, and an
// award or a price on top of it stops there instead of overflowing to a negative balance.
TEST_F(CoinsTest, AHandWrittenBalanceReadsWithinItsRangeAndSumsStopAtItsEnds) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case { int stored, read, change, after; };
    const Case cases[] = {
        {kMax, kMax, 20, kMax},
        {kMax - 5, kMax - 5, kMax, kMax},
        {kMin, 0, 20, 20},
        {-1, 0, -20, 0},
        {30, 30, kMin, 0},
        {30, 30, -20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs().SetInt(keys::kCoins.name, c.stored);
        GlobalHelper::statics.Reset();
        Wallet::statics.Reset();
        Boot();
        EXPECT_EQ(GlobalHelper::GetCoins(), c.read);
        EXPECT_EQ(prefs().GetInt(keys::kCoins.name), c.stored);   // reading changes nothing
        GlobalHelper::AddCoins(c.change);
        EXPECT_EQ(GlobalHelper::GetCoins(), c.after);
        EXPECT_EQ(Reread().GetInt(keys::kCoins.name), c.after);
    }
}

TEST_F(CoinsTest, UnlockedStickListKeepsItsFrame) {
    Boot();
    GlobalHelper::UnlockStick(5);
    GlobalHelper::UnlockStick(2);
    GlobalHelper::UnlockStick(5);   // already there
    EXPECT_EQ(GlobalHelper::UnlockedSticks(), ",0,5,2,");
    EXPECT_TRUE(GlobalHelper::IsStickUnlocked(2));
    EXPECT_FALSE(GlobalHelper::IsStickUnlocked(22));   // "2," inside "22," is not stick 2 ... and back
    prefs().SetString(keys::kStickUnlocked.name, ",0,22");   // a tampered list without its last comma
    EXPECT_FALSE(GlobalHelper::IsStickUnlocked(22));
    GlobalHelper::UnlockStick(3);
    EXPECT_EQ(GlobalHelper::UnlockedSticks(), ",0,22,3,");
    EXPECT_TRUE(GlobalHelper::IsStickUnlocked(22));
}

TEST_F(CoinsTest, WorldRecordsGoThroughTheHelper) {
    Boot();
    GlobalHelper::SaveWorldRecord(1, 5, 7, 2, true);
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(1), (WorldRecord{5, 7, 2}));
    game().WaitForSaves();
    EXPECT_EQ(game().files().ReadAll(GlobalHelper::levelDataPath)->size(), 56u);
    EXPECT_TRUE(GlobalHelper::VerifyLevelData(false));

    // The next run keeps the progress: the file and its checksum moved together.
    GlobalHelper::statics.Reset();
    GlobalGameHelper::statics.Reset();
    VexaGlobalConfig::statics.Reset();
    VexaGlobalManager::statics.Reset();
    Install(StartGame());
    Boot();
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(1), (WorldRecord{5, 7, 2}));
}

TEST_F(CoinsTest, KeyStoreModeKeepsRecordsUnderTheirKeys) {
    Boot();
    GlobalHelper::Instance->useLevelDataFile = false;
    GlobalHelper::SaveWorldRecord(4, 3, 3, 0, true);
    const std::string stored = prefs().GetString(WorldRecordKey(4));
    EXPECT_EQ(stored, "3,3,0," + CheckDigits("3,3,0,"));
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(4), (WorldRecord{3, 3, 0}));
    std::string bad = stored;
    bad.back() = bad.back() == '9' ? '0' : static_cast<char>(bad.back() + 1);
    prefs().SetString(WorldRecordKey(4), bad);
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(4), (WorldRecord{1, 1, 0}));
}

}  // namespace
}  // namespace ts::test
