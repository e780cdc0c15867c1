// The level file and world records: the slot layout byte by byte, the start-up check, bad
// slots, key-store mode, and a failure or crash at every file step of a save.
#include "platform/engine/log.h"
#include "platform/files/faulty_file_system.h"
#include "platform/files/file_system.h"
#include "platform/files/save_writer.h"
#include "platform/files/slow_sync_file_system.h"
#include "platform/store/key_value_store.h"
#include "build_settings/build_settings.h"
#include "checksums/hashing.h"
#include "services/level_data.h"
#include "checksums/md5_hex.h"
#include "services/persisted_keys.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ts {
namespace {

const std::string& Pack() { return DefaultBuildSettings().packId; }

// One run of the game over a data directory: the store is loaded and the level file checked,
// as GlobalHelper does when it starts; with `background` the saves go through a writer thread.
struct GameStart {
    GameStart(FileSystem& files, const std::string& dir, bool useFile = true, bool background = false)
        : writer(background ? std::make_unique<SaveWriter>(files) : nullptr),
          store(files, dir + "/" + std::string(kStoreFileName)), levels(files, store, dir, Pack(), GameHashing(), useFile) {
        store.Load();
        store.UseWriter(writer.get());
        levels.OpenLevelDataFile();
    }
    std::unique_ptr<SaveWriter> writer;   // first: it drains after the store and levels are gone
    KeyValueStore store;
    LevelDataStore levels;
};

class LevelDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        disk_ = MakeDiskFileSystem();
        Log::SetSink([this](LogLevel, std::string_view line) { logged_.emplace_back(line); });
    }
    void TearDown() override { Log::Reset(); }

    std::string LevelPath() const { return dir_ + "/" + std::string(kLevelDataFileName); }
    std::string FileBytes() const {
        std::ifstream in(LevelPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteFileBytes(const std::string& bytes) const {
        std::ofstream(LevelPath(), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string StorePath() const { return dir_ + "/" + std::string(kStoreFileName); }
    void RemoveStoreFiles() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            if (entry.path().filename().string().starts_with(kStoreFileName)) std::filesystem::remove(entry.path());
        }
    }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "(missing)";
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    int Logged(std::string_view part) const {
        return static_cast<int>(std::count_if(logged_.begin(), logged_.end(),
                                              [&](const std::string& line) { return line.find(part) != std::string::npos; }));
    }
    static std::string Slot(std::string text) {
        text.resize(LevelDataStore::kSlotSize, '\0');
        return text;
    }

    test::TempDir temp_;
    std::string dir_ = temp_.path();
    std::unique_ptr<FileSystem> disk_;
    std::vector<std::string> logged_;
};

TEST_F(LevelDataTest, SavedSlotIsTheRecordTextAtFiftyTimesTheWorld) {
    {
        GameStart run(*disk_, dir_);
        run.levels.SaveWorldRecord(1, 5, 7, 2, true);
        EXPECT_EQ(FileBytes(), std::string(50, '\0') + "5,7,2,");
        EXPECT_EQ(run.store.GetString(keys::kLevelDataHash.name), Md5Hex(Pack() + FileBytes()));
        EXPECT_FALSE(run.store.HasKey(keys::kLevelDataHashNext.name));
        EXPECT_FALSE(run.store.HasKey(keys::kLevelDataUndo.name));
    }
    GameStart next(*disk_, dir_);
    EXPECT_EQ(next.levels.LoadWorldRecord(1), (WorldRecord{5, 7, 2}));
    EXPECT_EQ(next.levels.LoadWorldRecord(0), WorldRecord{});
    EXPECT_EQ(next.levels.LoadWorldRecord(3), WorldRecord{});
    EXPECT_TRUE(logged_.empty());
}

TEST_F(LevelDataTest, AShorterRecordLeavesTheTailOfTheLongerOne) {
    {
        GameStart run(*disk_, dir_);
        run.levels.SaveWorldRecord(1, 100, 100, 12, true);
        run.levels.SaveWorldRecord(1, 1, 100, 0, true);
        EXPECT_EQ(FileBytes(), std::string(50, '\0') + "1,100,0,12,");
    }
    GameStart next(*disk_, dir_);
    EXPECT_EQ(next.levels.LoadWorldRecord(1), (WorldRecord{1, 100, 0}));
}

TEST_F(LevelDataTest, AFileChangedWhileTheGameWasClosedIsEmptiedAndOtherKeysStay) {
    {
        GameStart run(*disk_, dir_);
        run.levels.SaveWorldRecord(0, 4, 6, 0, true);
        run.levels.SaveWorldRecord(2, 9, 9, 3, true);
        run.store.SetInt(keys::kCoins.name, 37);
        run.store.Flush();
    }
    std::string bytes = FileBytes();
    bytes[0] = '5';
    WriteFileBytes(bytes);
    GameStart next(*disk_, dir_);
    EXPECT_EQ(FileBytes(), "");
    EXPECT_EQ(next.levels.LoadWorldRecord(2), WorldRecord{});
    EXPECT_EQ(next.store.GetInt(keys::kCoins.name), 37);
    EXPECT_EQ(logged_.size(), 1u);
}

TEST_F(LevelDataTest, AClearedKeyStoreEmptiesTheKeptFile) {
    { GameStart(*disk_, dir_).levels.SaveWorldRecord(1, 3, 3, 0, true); }
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        if (entry.path().filename().string().starts_with(kStoreFileName)) std::filesystem::remove(entry.path());
    }
    GameStart next(*disk_, dir_);
    EXPECT_EQ(FileBytes(), "");
    EXPECT_EQ(next.levels.LoadWorldRecord(1), WorldRecord{});
}

// A level file the start check cannot verify is never destroyed: whatever lost its checksum, the
// file is set aside as a ".corrupt" copy before the worlds start afresh, and one line says which
// case it was. The start after that is quiet.
TEST_F(LevelDataTest, AFileThatCannotBeVerifiedIsSetAsideBeforeTheWorldsStartAfresh) {
    const struct {
        const char* name;
        std::function<void()> lose;
        const char* said;
    } cases[] = {
        {"store deleted", [&] { RemoveStoreFiles(); }, "has no checksum in the save store"},
        {"store damaged, no good copy",
         [&] {
             RemoveStoreFiles();
             std::ofstream(StorePath(), std::ios::binary) << "not a store at all";
         },
         "has no checksum in the save store"},
        {"file edited",
         [&] {
             std::string bytes = FileBytes();
             bytes[0] = '5';
             WriteFileBytes(bytes);
         },
         "does not match its checksum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        {
            GameStart run(*disk_, dir_);
            run.levels.SaveWorldRecord(0, 4, 6, 0, true);
            run.levels.SaveWorldRecord(2, 9, 9, 3, true);
        }
        c.lose();
        const std::string kept = FileBytes();
        logged_.clear();
        {
            GameStart next(*disk_, dir_);
            EXPECT_EQ(FileBytes(), "");
            EXPECT_EQ(next.levels.LoadWorldRecord(2), WorldRecord{});
            next.levels.SaveWorldRecord(1, 2, 2, 0, true);   // the fresh file is the game's own again
        }
        EXPECT_EQ(ReadBytes(LevelPath() + ".corrupt"), kept);
        EXPECT_EQ(Logged(c.said), 1) << ::testing::PrintToString(logged_);
        logged_.clear();
        GameStart after(*disk_, dir_);
        EXPECT_EQ(after.levels.LoadWorldRecord(1), (WorldRecord{2, 2, 0}));
        EXPECT_TRUE(logged_.empty()) << ::testing::PrintToString(logged_);
    }
}

// A setting aside never replaces an earlier one.
TEST_F(LevelDataTest, EachFileSetAsideKeepsItsOwnName) {
    for (const char* bytes : {"1,1,1,", "2,2,2,"}) {
        WriteFileBytes(bytes);
        GameStart run(*disk_, dir_);
    }
    EXPECT_EQ(ReadBytes(LevelPath() + ".corrupt"), "1,1,1,");
    EXPECT_EQ(ReadBytes(LevelPath() + ".corrupt.1"), "2,2,2,");
}

// An emptied or lost file while the store says there was progress: nothing is left to set
// aside, so it is said once, and the starts after it are quiet.
TEST_F(LevelDataTest, AnEmptiedOrMissingFileIsReportedOnce) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "emptied");
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        { GameStart(*disk_, dir_).levels.SaveWorldRecord(1, 3, 3, 0, true); }
        if (missing) std::filesystem::remove(LevelPath());
        else WriteFileBytes("");
        logged_.clear();
        { GameStart next(*disk_, dir_); }
        EXPECT_EQ(Logged(missing ? "is missing though progress was saved" : "is empty though progress was saved"), 1)
            << ::testing::PrintToString(logged_);
        EXPECT_TRUE(disk_->Exists(LevelPath()));
        EXPECT_FALSE(disk_->Exists(LevelPath() + ".corrupt"));
        logged_.clear();
        GameStart again(*disk_, dir_);
        EXPECT_TRUE(logged_.empty()) << ::testing::PrintToString(logged_);
        EXPECT_TRUE(again.levels.VerifyLevelData(false));
    }
}

TEST_F(LevelDataTest, FirstStartsCreateAndKeepAnEmptyFileQuietly) {
    for (int start = 0; start < 3; ++start) {
        GameStart run(*disk_, dir_);
        EXPECT_TRUE(disk_->Exists(LevelPath()));
        EXPECT_EQ(FileBytes(), "");
        EXPECT_EQ(run.levels.LoadWorldRecord(0), WorldRecord{});
    }
    EXPECT_TRUE(logged_.empty());
}

TEST_F(LevelDataTest, BadSlotsReadAsTheDefaultAndNeverDisturbOtherWorlds) {
    const struct {
        const char* slot;
        WorldRecord expected;
        bool logs;
    } cases[] = {
        {"2,3,4,", {2, 3, 4}, false},          {"7,8,9,junk", {7, 8, 9}, false},
        {"", {}, false},                       {"2,3,4", {}, false},   // fewer than four parts
        {"abc,1,0,", {}, true},                {"1,,0,", {}, true},
        {" 1,2,3,", {}, true},                 {"1.5,2,3,", {}, true},
        {"99999999999,1,0,", {}, true},        {"2147483648,1,0,", {}, true},
        {"0,1,0,", {}, true},                  {"-3,5,0,", {}, true},
        {"5,-2,0,", {}, true},                 {"5,5,-1,", {}, true},
        {"2147483647,2147483647,0,", {100, 101, 0}, true},   // levels beyond the world's read as its last
        {"100000,100000,0,", {100, 101, 0}, true},           {"3,101,2147483647,", {3, 101, 2147483647}, false},
        {"\xff\xfe,1,0,", {}, true},
    };
    GameStart run(*disk_, dir_);   // already started: the file is changed while the game runs
    for (const auto& c : cases) {
        WriteFileBytes(Slot("2,2,0,") + Slot(c.slot) + "4,9,1,");
        logged_.clear();
        EXPECT_EQ(run.levels.LoadWorldRecord(1), c.expected) << c.slot;
        EXPECT_EQ(logged_.size(), c.logs ? 1u : 0u) << c.slot;
        EXPECT_EQ(run.levels.LoadWorldRecord(0), (WorldRecord{2, 2, 0}));
        EXPECT_EQ(run.levels.LoadWorldRecord(2), (WorldRecord{4, 9, 1}));
    }
    WriteFileBytes("3,3,");   // a file cut inside world 0
    EXPECT_EQ(run.levels.LoadWorldRecord(0), WorldRecord{});
}

// A level file written by hand with its checksum computed the game's way passes the start check;
// its records still read within their ranges, so the next win or attempt cannot overflow and a
// level far beyond the world's last does not build for minutes.
TEST_F(LevelDataTest, AHandWrittenFileWithAValidChecksumReadsWithinTheRanges) {
    const std::string bytes = Slot("2147483647,2147483647,2147483647,") + Slot("100000,7,0,") + "4,9,1,";
    WriteFileBytes(bytes);
    {
        KeyValueStore store(*disk_, dir_ + "/" + std::string(kStoreFileName));
        store.SetString(keys::kLevelDataHash.name, Md5Hex(Pack() + bytes));
        ASSERT_TRUE(store.Flush());
    }
    GameStart run(*disk_, dir_);
    EXPECT_TRUE(run.levels.VerifyLevelData(false));
    EXPECT_EQ(run.levels.LoadWorldRecord(0), (WorldRecord{100, 101, 2147483647}));
    EXPECT_EQ(run.levels.LoadWorldRecord(1), (WorldRecord{100, 7, 0}));
    EXPECT_EQ(run.levels.LoadWorldRecord(2), (WorldRecord{4, 9, 1}));
    EXPECT_EQ(FileBytes(), bytes);   // read as clamped, left as it is until the next save
}

// The disk, counting the bytes the game reads from it.
class ReadCountingFileSystem final : public FileSystem {
public:
    explicit ReadCountingFileSystem(FileSystem& inner) : inner_(inner) {}
    uint64_t bytesRead = 0;

    bool Exists(const std::string& path) override { return inner_.Exists(path); }
    std::optional<std::string> ReadAll(const std::string& path) override {
        auto bytes = inner_.ReadAll(path);
        if (bytes) bytesRead += bytes->size();
        return bytes;
    }
    std::string ReadAt(const std::string& path, uint64_t offset, size_t count) override {
        std::string bytes = inner_.ReadAt(path, offset, count);
        bytesRead += bytes.size();
        return bytes;
    }
    bool WriteAll(const std::string& path, std::string_view bytes) override { return inner_.WriteAll(path, bytes); }
    bool WriteAt(const std::string& path, uint64_t offset, std::string_view bytes) override {
        return inner_.WriteAt(path, offset, bytes);
    }
    bool Sync(const std::string& path) override { return inner_.Sync(path); }
    bool SyncDir(const std::string& dir) override { return inner_.SyncDir(dir); }
    bool Rename(const std::string& from, const std::string& to) override { return inner_.Rename(from, to); }
    bool Remove(const std::string& path) override { return inner_.Remove(path); }
    bool MakeDirs(const std::string& dir) override { return inner_.MakeDirs(dir); }

private:
    FileSystem& inner_;
};

// A level file far longer than the game ever writes (here 500 MB, sparse: it costs no disk) is
// never read whole, at the start or in play, with the saves on the caller's thread or the writer's.
TEST_F(LevelDataTest, AHugeFileIsNeverReadWhole) {
    constexpr uint64_t kHuge = 500ull << 20;
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "writer" : "direct");
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        { GameStart(*disk_, dir_).levels.SaveWorldRecord(1, 3, 3, 0, true); }
        const std::string kept = FileBytes();
        std::filesystem::resize_file(LevelPath(), kHuge);
        logged_.clear();
        ReadCountingFileSystem counting(*disk_);
        {
            GameStart run(counting, dir_, true, background);
            EXPECT_EQ(Logged("is larger than the game ever writes"), 1) << ::testing::PrintToString(logged_);
            EXPECT_EQ(FileBytes(), "");
            EXPECT_EQ(run.levels.LoadWorldRecord(1), WorldRecord{});
            // Grown again while the game runs: slots read and saves refused cost no more.
            std::filesystem::resize_file(LevelPath(), kHuge);
            run.levels.LoadWorldRecord(1);
            run.levels.SaveWorldRecord(2, 4, 4, 0, true);
        }
        EXPECT_LT(counting.bytesRead, 1u << 16);
        EXPECT_EQ(std::filesystem::file_size(LevelPath() + ".corrupt"), kHuge);
        EXPECT_EQ(disk_->ReadAt(LevelPath() + ".corrupt", 0, kept.size()), kept);
    }
}

TEST_F(LevelDataTest, WorldsOutsideTheFileRangeAreRefused) {
    GameStart run(*disk_, dir_);
    run.levels.SaveWorldRecord(0, 2, 2, 0, true);
    const std::string before = FileBytes();
    run.levels.SaveWorldRecord(-1, 5, 5, 0, true);
    run.levels.SaveWorldRecord(LevelDataStore::kMaxWorlds, 5, 5, 0, true);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(run.levels.LoadWorldRecord(-1), WorldRecord{});
    EXPECT_EQ(run.levels.LoadWorldRecord(LevelDataStore::kMaxWorlds), WorldRecord{});
}

TEST_F(LevelDataTest, KeyStoreModeKeepsEachRecordWithItsCheckDigits) {
    const std::string text = "3,3,0," + CheckDigits("3,3,0,");
    {
        GameStart run(*disk_, dir_, false);
        run.levels.SaveWorldRecord(4, 3, 3, 0, true);
        EXPECT_EQ(run.store.GetString(WorldRecordKey(4)), text);
        EXPECT_EQ(FileBytes(), "");   // created and checked, never written
        EXPECT_FALSE(run.store.HasKey(keys::kLevelDataHash.name));
    }
    GameStart next(*disk_, dir_, false);
    EXPECT_EQ(next.levels.LoadWorldRecord(4), (WorldRecord{3, 3, 0}));
    std::string wrong = text;
    wrong.back() = wrong.back() == '9' ? '0' : static_cast<char>(wrong.back() + 1);
    next.store.SetString(WorldRecordKey(4), wrong);
    EXPECT_EQ(next.levels.LoadWorldRecord(4), WorldRecord{});
    next.store.SetString(WorldRecordKey(4), "3,3,0,");   // check digits missing
    EXPECT_EQ(next.levels.LoadWorldRecord(4), WorldRecord{});
    EXPECT_EQ(next.levels.LoadWorldRecord(5), WorldRecord{});
    EXPECT_TRUE(logged_.empty());
}

// --- a failure at every file step of a save ------------------------------------------------

constexpr FsOp kAllOps[] = {FsOp::WriteAll, FsOp::WriteAt, FsOp::Sync, FsOp::SyncDir, FsOp::Rename, FsOp::Remove};
const WorldRecord kWorld0{3, 5, 1}, kWorld1{2, 2, 0}, kWorld2{7, 9, 0};

// Each fault is run with the saves written on the caller's thread and through the writer.
class SaveFaultTest : public LevelDataTest, public ::testing::WithParamInterface<bool> {
protected:
    using Save = std::function<void(LevelDataStore&)>;

    void Prepare() {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        GameStart run(*disk_, dir_);
        run.levels.SaveWorldRecord(0, kWorld0.currentLevel, kWorld0.maxLevel, kWorld0.frontierAttempts, true);
        run.levels.SaveWorldRecord(2, kWorld2.currentLevel, kWorld2.maxLevel, kWorld2.frontierAttempts, true);
        run.levels.SaveWorldRecord(1, kWorld1.currentLevel, kWorld1.maxLevel, kWorld1.frontierAttempts, true);
    }

    // How many calls of each kind the save makes when nothing fails.
    std::vector<std::pair<FsOp, int>> StepsOf(const Save& save) {
        Prepare();
        FaultyFileSystem faulty(*disk_);
        GameStart run(faulty, dir_, true, Background());
        faulty.ResetCounts();
        save(run.levels);
        if (run.writer) run.writer->WaitIdle();
        std::vector<std::pair<FsOp, int>> steps;
        for (FsOp op : kAllOps) {
            for (int k = 1; k <= faulty.Calls(op); ++k) steps.emplace_back(op, k);
        }
        return steps;
    }

    // Runs the save with call k of op failing, then, after `after` in the same run, starts the
    // game again on the real disk and hands it to check.
    void ForEveryFault(const Save& save, FaultMode mode, const Save& after, const std::function<void(GameStart&)>& check) {
        const auto steps = StepsOf(save);
        ASSERT_GE(steps.size(), 5u);   // the record flush, the slot write, its sync, the checksum flush
        for (const auto& [op, k] : steps) {
            SCOPED_TRACE(::testing::Message() << "failing call " << k << " of kind " << static_cast<int>(op));
            Prepare();
            {
                FaultyFileSystem faulty(*disk_);
                GameStart run(faulty, dir_, true, Background());
                faulty.SetPartialWrites(true);
                faulty.FailAt(op, k, mode);
                save(run.levels);
                if (run.writer) run.writer->WaitIdle();   // the writer has met the fault
                // After a crash nothing more reaches the disk: a writer quits frozen with it.
                if (!(run.writer && mode == FaultMode::Crash)) {
                    faulty.Disarm();
                    after(run.levels);
                }
            }
            GameStart restarted(*disk_, dir_);
            EXPECT_TRUE(restarted.levels.VerifyLevelData(false));
            check(restarted);
            if (::testing::Test::HasFailure()) return;
        }
    }

    // Only the parameterised tests have a parameter; the others save on the caller's thread.
    static bool Background() { return ::testing::UnitTest::GetInstance()->current_test_info()->value_param() && GetParam(); }

    static void ExpectOneOf(LevelDataStore& levels, int world, WorldRecord old, WorldRecord saved) {
        const WorldRecord r = levels.LoadWorldRecord(world);
        EXPECT_TRUE(r == old || r == saved) << "world " << world << ": " << r.currentLevel << ","
                                            << r.maxLevel << "," << r.frontierAttempts;
    }
};

TEST_P(SaveFaultTest, ACrashAtAnyStepKeepsEveryEarlierRecord) {
    const WorldRecord saved{4, 4, 0};
    ForEveryFault(
        [&](LevelDataStore& l) { l.SaveWorldRecord(1, saved.currentLevel, saved.maxLevel, saved.frontierAttempts, true); },
        FaultMode::Crash, [](LevelDataStore&) {},
        [&](GameStart& run) {
            EXPECT_EQ(run.levels.LoadWorldRecord(0), kWorld0);
            EXPECT_EQ(run.levels.LoadWorldRecord(2), kWorld2);
            ExpectOneOf(run.levels, 1, kWorld1, saved);
            run.levels.SaveWorldRecord(1, 6, 6, 0, true);   // and the game saves normally again
            GameStart again(*disk_, dir_);
            EXPECT_EQ(again.levels.LoadWorldRecord(1), (WorldRecord{6, 6, 0}));
            EXPECT_EQ(again.levels.LoadWorldRecord(2), kWorld2);
        });
}

TEST_P(SaveFaultTest, AFailedStepInARunThatGoesOnLosesNothing) {
    ForEveryFault([](LevelDataStore& l) { l.SaveWorldRecord(1, 4, 4, 0, true); }, FaultMode::Once,
                  [](LevelDataStore& l) { l.SaveWorldRecord(2, 8, 9, 0, true); },
                  [](GameStart& run) {
                      EXPECT_EQ(run.levels.LoadWorldRecord(0), kWorld0);
                      EXPECT_EQ(run.levels.LoadWorldRecord(2), (WorldRecord{8, 9, 0}));
                      ExpectOneOf(run.levels, 1, kWorld1, {4, 4, 0});
                  });
}

TEST_P(SaveFaultTest, ACrashDuringACloudMergeKeepsEachWorldOldOrNew) {
    ForEveryFault(
        [](LevelDataStore& l) {
            l.SaveWorldRecord(0, 3, 8, 1, false);
            l.SaveWorldRecord(2, 7, 12, 0, false);
            l.StoreLevelDataHash();
        },
        FaultMode::Crash, [](LevelDataStore&) {},
        [](GameStart& run) {
            ExpectOneOf(run.levels, 0, kWorld0, {3, 8, 1});
            ExpectOneOf(run.levels, 2, kWorld2, {7, 12, 0});
            EXPECT_EQ(run.levels.LoadWorldRecord(1), kWorld1);
        });
}

TEST_F(SaveFaultTest, AFileChangedAfterAnInterruptedSaveIsPutBackAsItWas) {
    Prepare();
    const std::string before = FileBytes();
    {
        FaultyFileSystem faulty(*disk_);
        GameStart run(faulty, dir_);
        faulty.FailAt(FsOp::Sync, 2, FaultMode::Crash);   // the slot's sync: the save record is on disk
        run.levels.SaveWorldRecord(1, 4, 4, 0, true);
    }
    std::string bytes = FileBytes();
    bytes[100] = '9';   // world 2 edited by hand
    WriteFileBytes(bytes);
    GameStart next(*disk_, dir_);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(next.levels.LoadWorldRecord(2), kWorld2);
}

TEST_F(SaveFaultTest, ARepairThatCannotBeWrittenWaitsForTheNextStart) {
    Prepare();
    const std::string before = FileBytes();
    {
        FaultyFileSystem faulty(*disk_);
        GameStart run(faulty, dir_);
        faulty.SetPartialWrites(true);
        faulty.FailAt(FsOp::WriteAt, 1, FaultMode::Crash);   // a torn slot: "40,4" over "2,2,"
        run.levels.SaveWorldRecord(1, 40, 41, 0, true);
    }
    ASSERT_NE(FileBytes(), before);
    {
        FaultyFileSystem faulty(*disk_);
        faulty.FailAt(FsOp::Rename, 1, FaultMode::FromThen);
        GameStart run(faulty, dir_);
        EXPECT_FALSE(run.levels.VerifyLevelData(false));
        EXPECT_FALSE(FileBytes().empty());   // not emptied for want of a rename
    }
    GameStart next(*disk_, dir_);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(SaveFaultTest, AForgedSaveRecordDoesNotSaveAnEditedFile) {
    Prepare();
    std::string edited = FileBytes();
    edited[100] = '9';
    {
        GameStart run(*disk_, dir_);
        run.store.SetString(keys::kLevelDataHashNext.name, std::string(32, '0'));
        std::string hex;
        for (unsigned char c : edited) hex += fmt::format("{:02x}", c);
        run.store.SetString(keys::kLevelDataUndo.name, "2," + std::string(32, 'f') + "," + hex);
        run.store.Flush();
    }
    WriteFileBytes(edited);
    GameStart next(*disk_, dir_);
    EXPECT_EQ(FileBytes(), "");
}

INSTANTIATE_TEST_SUITE_P(OnTheCallersThreadAndThroughTheWriter, SaveFaultTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Writer" : "Direct"; });

// Saves handed over while the writer is still in an fsync, then the power goes at that fsync:
// the saves not yet written are lost, every record committed before them stays.
TEST_F(SaveFaultTest, ACrashBetweenHandOverAndWriteLosesOnlyWhatWasNotYetWritten) {
    Prepare();
    {
        FaultyFileSystem faulty(*disk_);
        SlowSyncFileSystem slow(faulty, std::chrono::milliseconds(0));
        GameStart run(slow, dir_, true, true);
        slow.Hold();
        run.levels.SaveWorldRecord(1, 4, 4, 0, true);
        slow.WaitUntilHeld();   // the save record's fsync: nothing of the slot written yet
        run.levels.SaveWorldRecord(2, 8, 10, 0, true);
        run.levels.SaveWorldRecord(0, 5, 6, 0, true);
        EXPECT_EQ(run.levels.LoadWorldRecord(2), (WorldRecord{8, 10, 0}));   // the game reads what it saved
        faulty.SetPartialWrites(true);
        faulty.FailAt(FsOp::Sync, 1, FaultMode::Crash);
        slow.Release();
        EXPECT_FALSE(run.writer->WaitIdle());
    }
    GameStart restarted(*disk_, dir_);
    EXPECT_TRUE(restarted.levels.VerifyLevelData(false));
    EXPECT_EQ(restarted.levels.LoadWorldRecord(0), kWorld0);
    EXPECT_EQ(restarted.levels.LoadWorldRecord(1), kWorld1);
    EXPECT_EQ(restarted.levels.LoadWorldRecord(2), kWorld2);
}

}  // namespace
}  // namespace ts
