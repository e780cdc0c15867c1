// Leaderboards, sign-in and the cloud copy's merge rules.
#include "support/services_fixture.h"

#include "platform/files/file_system.h"
#include "platform/files/save_writer.h"
#include "platform/gameservices/local_cloud_copy.h"
#include "platform/gameservices/local_leaderboards.h"
#include "platform/store/key_value_store.h"
#include "services/msg_window.h"
#include "services/persisted_keys.h"

namespace ts::test {
namespace {

// Runs the market helper against two kinds of backend: a scripted service put in by Connect, and
// the desktop's own files in the data directory. The tests script the service's answers and read
// the calls it received through the pointer that Connect keeps. The cloud tests build on this:
// PullCloudCopy merges the cloud's values into the local store and world records and recomputes
// the total level, while PushCloudCopy sends the local state out one part at a time. Boot comes
// before either, because both work on the running game's records.
class LeaderboardsTest : public ServicesTest {
protected:
    ScriptedGameServices& Connect(int kind, bool available = true, bool authSucceeds = true) {
        // Must be set before the helper's Connect below, which calls it. The flags are captured by
        // value because the function stays in a static after this method has returned.
        GlobalMarketHelper::makePlatformServices = [this, available, authSucceeds] {
            auto s = std::make_unique<ScriptedGameServices>();
            s->available = available;
            s->authSucceeds = authSucceeds;
            services = s.get();
            return s;
        };
        GlobalMarketHelper::Connect(kind);
        return *services;
    }
    // Not owned: the unique_ptr given to the helper holds the object, and each Connect points this
    // at the newest one.
    ScriptedGameServices* services = nullptr;
    const std::string prefix = DefaultBuildSettings().serviceIdPrefix;
};

TEST_F(LeaderboardsTest, BoardIdsConfiguredOrGenerated) {
    Boot();
    GlobalMarketHelper::Instance->leaderboardIds = {"CgkI_score", "CgkI_level"};
    struct Case { int kind, board; std::string expected; };
    // Kind 1 takes the configured id when the index lies within the list; 3 is past its two
    // entries and -1 before them, so both get a generated id. Kinds 2 and 0 ignore the list, even
    // for board 0.
    const Case cases[] = {
        {1, 0, "CgkI_score"}, {1, 1, "CgkI_level"}, {1, 3, prefix + "l.3"}, {1, -1, prefix + "l.-1"},
        {2, 0, prefix + "l.0"}, {0, 2, prefix + "l.2"},
    };
    for (const Case& c : cases) {
        // The kind is set directly, without connecting, since choosing an id needs no live
        // service.
        GlobalMarketHelper::servicesKind = c.kind;
        EXPECT_EQ(GlobalMarketHelper::LeaderboardId(c.board), c.expected) << c.kind << "/" << c.board;
    }
}

TEST_F(LeaderboardsTest, ReportsReachTheServicesOnlyWhenSignedIn) {
    Boot();
    struct Case { int kind; bool available, authSucceeds; bool reported; };
    // Availability matters for kind 1 alone: kind 2 reports although its service says it is not
    // available. A failed sign-in blocks both.
    for (const Case& c : {Case{1, true, true, true}, Case{1, false, true, false}, Case{1, true, false, false},
                          Case{2, false, true, true}, Case{2, true, false, false}}) {
        // Drops the services and sign-in of the case before, which could otherwise let a score
        // through here.
        GlobalMarketHelper::statics.Reset();
        ScriptedGameServices& s = Connect(c.kind, c.available, c.authSucceeds);
        GlobalMarketHelper::ReportScore(0, 77);
        GlobalMarketHelper::ShowLeaderboards();   // asked for even when not signed in
        EXPECT_EQ(s.reports.size(), c.reported ? 1u : 0u) << c.kind << c.available << c.authSucceeds;
        if (c.reported) { EXPECT_EQ(s.reports[0], (std::pair<std::string, int64_t>{prefix + "l.0", 77})); }
        EXPECT_EQ(s.shown, 1);
        EXPECT_EQ(GlobalMarketHelper::UserName(), c.reported ? "Player" : "");
    }
}

TEST_F(LeaderboardsTest, DeveloperModeHasNoServicesAtAll) {
    HeadlessOptions o;
    o.developerMode = true;
    Install(StartGame(o));
    Boot();
    EXPECT_EQ(GlobalMarketHelper::servicesKind, 0);
    // The desktop also has kind 0 but keeps a local board; here there is none, so the calls below
    // must return quietly and open no window.
    EXPECT_FALSE(GlobalMarketHelper::LocalBoard());
    GlobalMarketHelper::ReportScore(0, 5);
    GlobalMarketHelper::ShowLeaderboards();
    EXPECT_FALSE(engine().world.First<MsgWindow>());
}

TEST_F(LeaderboardsTest, DesktopKeepsTheBestPerBoardOnDisk) {
    Boot();
    ASSERT_EQ(GlobalMarketHelper::servicesKind, 0);
    ASSERT_TRUE(GlobalMarketHelper::LocalBoard());
    // Board 0 gets 12, 30 and then 8 and must keep 30, so a later, lower score does not replace
    // the best.
    for (auto [board, value] : {std::pair{0, 12}, {0, 30}, {0, 8}, {1, 1}, {1, 2}, {2, 2}}) GlobalMarketHelper::ReportScore(board, value);
    const std::string path = dataDir() + "/" + LocalLeaderboards::kFileName;
    // The scores may still be on their way to the disk, so reading the file earlier could find it
    // old or absent.
    game().WaitForSaves();
    const auto text = game().files().ReadAll(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, prefix + "l.0\t30\n" + prefix + "l.1\t2\n" + prefix + "l.2\t2\n");
    EXPECT_FALSE(game().files().Exists(path + ".tmp"));

    // Read back by the next run, with a damaged line skipped.
    ASSERT_TRUE(game().files().WriteAll(path, *text + "garbage\n" + prefix + "l.9\tnot-a-number\n"));
    // A second object over the same directory knows nothing of the reports above, so its answers
    // come from the file.
    LocalLeaderboards again(game().files(), dataDir());
    EXPECT_EQ(again.Best(prefix + "l.0"), 30);
    EXPECT_FALSE(again.Best(prefix + "l.9"));

    GlobalMarketHelper::ShowLeaderboards();
    MsgWindow* window = engine().world.First<MsgWindow>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->object().FindChild("TitleBg/Title")->Get<Text>()->GetText(), "Leaderboards");
    const std::string shown = window->object().GetInChildren<Text>()->GetText();
    EXPECT_NE(shown.find("30"), std::string::npos) << shown;
    EXPECT_FALSE(window->HasButton());
}

// --- Cloud copy ---

class CloudCopyTest : public LeaderboardsTest {
protected:
    int TotalLevel() { return prefs().GetInt(keys::kTotalLevel.name); }
};

TEST_F(CloudCopyTest, TotalLevelIsRecomputedFromTheRecords) {
    Boot();
    struct Case { const char* name; int worldMax; std::vector<std::pair<int, WorldRecord>> records; int total; };
    // Worlds 0 to WorldMax each add their maxLevel less one: worlds at 100 and 9 give 99 + 8 =
    // 107. The current level and the attempts do not count.
    const Case cases[] = {
        {"new install", 0, {}, 0},
        {"world 1 bought, levels 1 and 2 done", 1, {{1, {3, 3, 0}}}, 2},
        {"levels 1-4 done, a hint at 5", 1, {{1, {5, 6, 0}}}, 5},
        {"arcade and two worlds", 2, {{0, {1, 1, 0}}, {1, {100, 100, 3}}, {2, {7, 9, 1}}}, 99 + 8},
        {"a world above WorldMax does not count", 1, {{2, {7, 9, 1}}}, 0},
        {"a tampered WorldMax stops at the last world", 1000000000, {{3, {2, 4, 0}}}, 3},
    };
    for (const Case& c : cases) {
        prefs().SetInt(keys::kWorldMax.name, c.worldMax);
        // Puts back every world that some case uses, so that no record leaks into the next total.
        for (int w = 0; w <= 3; ++w) GlobalHelper::SaveWorldRecord(w, 1, 1, 0, true);
        for (const auto& [w, r] : c.records) GlobalHelper::SaveWorldRecord(w, r.currentLevel, r.maxLevel, r.frontierAttempts, true);
        // No case expects -5, so even a total of 0 proves that the pull wrote the key.
        prefs().SetInt(keys::kTotalLevel.name, -5);
        GlobalGameHelper::PullCloudCopy();
        EXPECT_EQ(TotalLevel(), c.total) << c.name;
    }
}

TEST_F(CloudCopyTest, RestoreWithAnEmptyCloudChangesOnlyTotalLevel) {
    Boot();
    prefs().SetInt(keys::kWorldMax.name, 1);
    prefs().SetString(keys::kStickUnlocked.name, ",0,4,");
    GlobalHelper::SaveWorldRecord(1, 3, 5, 2, true);
    // Only the later snapshot has TotalLevel removed, so this one must not contain it: nothing
    // before the pull may write that key.
    const auto before = prefs().Entries();
    game().WaitForSaves();
    const auto file = game().files().ReadAll(GlobalHelper::levelDataPath);
    GlobalGameHelper::PullCloudCopy();
    // Both reads of the level file follow a wait, so a write still queued cannot hide a change.
    game().WaitForSaves();
    auto after = prefs().Entries();
    std::erase_if(after, [](const auto& kv) { return kv.first == keys::kTotalLevel.name; });
    EXPECT_EQ(after, before);
    EXPECT_EQ(TotalLevel(), 4);
    EXPECT_EQ(game().files().ReadAll(GlobalHelper::levelDataPath), file);
}

TEST_F(CloudCopyTest, MergeNeverLowersLocalProgress) {
    Boot();
    ScriptedGameServices& cloud = Connect(2);
    // The level data holds one highest level per world, by position: 4 for world 0, 2 for world 1,
    // nothing for world 2 and 9 for world 3. The stick list has an empty part as well, which must
    // not become an entry.
    cloud.cloud = {{"StickUnlocked", ",0,5,3,,7,"}, {"WorldMax", "2"}, {"WorldLevelData", "4,2,,9,"}};
    prefs().SetString(keys::kStickUnlocked.name, ",0,3,");
    prefs().SetInt(keys::kWorldMax.name, 1);
    GlobalHelper::SaveWorldRecord(0, 6, 6, 0, true);   // ahead of the cloud
    GlobalHelper::SaveWorldRecord(1, 1, 1, 0, true);   // behind it

    GlobalGameHelper::PullCloudCopy();
    // The local order stays, and the sticks it lacks are added at the end in the cloud's order: 5,
    // then 7.
    EXPECT_EQ(prefs().GetString(keys::kStickUnlocked.name), ",0,3,5,7,");
    EXPECT_EQ(prefs().GetInt(keys::kWorldMax.name), 2);
    // The higher level wins for each world: 6 stays over the cloud's 4, while world 1 rises from 1
    // to 2 with its current level left at 1.
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(0), (WorldRecord{6, 6, 0}));
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(1), (WorldRecord{1, 2, 0}));
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(2), (WorldRecord{1, 1, 0}));   // its part is empty: skipped
    EXPECT_TRUE(GlobalHelper::VerifyLevelData(false));   // the checksum follows the merged file
    // World 3 already holds the cloud's 9 but lies above WorldMax 2, so it is not counted yet.
    EXPECT_EQ(TotalLevel(), 5 + 1 + 0);

    // Backing up: parts 0, 1 and 2 as the store scene's button sends them.
    prefs().SetInt(keys::kWorldMax.name, 3);
    GlobalHelper::UnlockStick(9);
    for (int part : {0, 1, 2}) GlobalGameHelper::PushCloudCopy(part);
    EXPECT_EQ(cloud.cloud["StickUnlocked"], ",0,3,5,7,9,");
    EXPECT_EQ(cloud.cloud["WorldMax"], "3");
    EXPECT_EQ(cloud.cloud["WorldLevelData"], "6,2,1,9,");   // world 3 took the cloud's 9 on the way
    // World 3 is now within WorldMax and adds 9 - 1 = 8, although no second pull was made.
    EXPECT_EQ(TotalLevel(), 5 + 1 + 0 + 8);
}

// The desktop's copy lives in the data directory: it outlasts the run, a copy of the file
// brings it to another directory, and a garbled file reads as no copy at all.
TEST_F(CloudCopyTest, DesktopCloudIsKeptInTheDataDirectory) {
    Boot();
    GlobalMarketHelper::SetCloudValue("WorldMax", "3");
    // A line break and a tab inside a value would split a plain file of lines and tabs; they have
    // to come back unchanged.
    GlobalMarketHelper::SetCloudValue("WorldLevelData", "1,7,\n\t,");
    EXPECT_EQ(GlobalMarketHelper::GetCloudValue("WorldMax"), "3");
    ASSERT_NE(GlobalMarketHelper::LocalBoard(), nullptr);
    // Without a writer there is no queue to wait for; with one, the file is complete only once it
    // is idle.
    if (SaveWriter* writer = engine().prefs().Writer()) writer->WaitIdle();

    FileSystem& files = engine().files();
    const std::string path = dataDir() + "/" + LocalCloudCopy::kFileName;
    LocalCloudCopy again(files, dataDir());
    EXPECT_EQ(again.Get("WorldMax"), "3");
    EXPECT_EQ(again.Get("WorldLevelData"), "1,7,\n\t,");
    EXPECT_EQ(again.Get("StickUnlocked"), "");

    // The first text looks like a valid entry with the value 9, yet it must not be taken for one.
    // Each round builds a new object after the write, so that nothing remembered from an earlier
    // read can answer.
    for (const std::string& garbled : {std::string("WorldMax\t9\n"), std::string(), std::string(40, '\0')}) {
        ASSERT_TRUE(files.WriteAll(path, garbled));
        EXPECT_EQ(LocalCloudCopy(files, dataDir()).Get("WorldMax"), "");
    }
}

}  // namespace
}  // namespace ts::test
