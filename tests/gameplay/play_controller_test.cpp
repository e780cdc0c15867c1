// Attempts of the play controller: targets and labels, spin, the first tap, shields, success and
// crash with their saved records, continues and the stick choice.
#include "play_fixture.h"

#include "gameplay/level_layout.h"

#include "platform/store/key_value_store.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "support/services_fixture.h"
#include "services/persisted_keys.h"

#include <algorithm>
#include <limits>
#include <set>

namespace ts::test {
namespace {

class PlayControllerTest : public PlayTest {
protected:
    // The labels the panels would give the play controller.
    void AddLabels() {
        auto label = [&](const char* name) { return &engine().world.Create(name).Add<Text>(); };
        play().levelLabel = label("Level");
        play().remainingLabel = label("Remaining");
    }
    std::string Level() { return play().levelLabel->GetText(); }
    std::string Remaining() { return play().remainingLabel->GetText(); }
    WorldRecord Record(int world) { return GlobalHelper::LoadWorldRecord(world); }
    int Key(const IntKey& k) { return game().prefs().GetInt(k.name, k.missing); }
    void Collect(int n) { for (int i = 0; i < n; ++i) score().AddScore(1); }
    void StartRunning() {
        StartAttempt();
        WaitUntilBuilt();
        Tap();
    }
};

TEST_F(PlayControllerTest, TargetLabelsAndFirstSpinFollowTheLevel) {
    struct Case { int world, level; int target; const char* label; float spin; };
    const Case cases[] = {
        {2, 7, 27, "02-07", 1.035f},
        {1, 100, 0, "01-100", 1.5f},   // the last level is endless
        {0, 1, 0, " ", 1.005f},        // the arcade world too
    };
    LoadPlay(1, 1);
    AddLabels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ChooseWorldAndLevel(c.world, c.level);
        StartAttempt();
        EXPECT_EQ(PlayerController::targetCount, c.target);
        EXPECT_EQ(Level(), c.label);
        EXPECT_EQ(Remaining(), c.target > 0 ? std::to_string(c.target) : "0");
        EXPECT_FLOAT_EQ(play().spinSpeed, c.spin);
        EXPECT_EQ(main().gameState, MainController::kReady);
        WaitUntilBuilt();
        Tap();
        Collect(3);
        EXPECT_EQ(Remaining(), std::to_string(c.target > 0 ? c.target - 3 : 3));
    }
}

TEST_F(PlayControllerTest, ArcadeLayoutsDifferWhileLevelLayoutsRepeat) {
    LoadPlay(0, 1);
    StartAttempt();
    const std::string first = play().levelDescription;
    StartAttempt();
    EXPECT_NE(play().levelDescription, first);
    ChooseWorldAndLevel(1, 3);
    StartAttempt();
    const std::string level = play().levelDescription;
    EXPECT_EQ(level.rfind("world: 1, level 3, packId ", 0), 0u);
    EXPECT_EQ(level.back(), ' ');
    StartAttempt();
    EXPECT_EQ(play().levelDescription, level);
}

TEST_F(PlayControllerTest, TheFirstTapStartsTheRunAndReversesOnce) {
    LoadPlay(1, 1);
    StartAttempt();
    EXPECT_EQ(main().gameState, MainController::kReady);
    WaitUntilBuilt();   // (a tap during the build is kept: retry_timing_test.cpp)
    EXPECT_EQ(main().gameState, MainController::kReady);
    EXPECT_EQ(stick().direction, 1);
    game().Seconds(1);   // dots age while the player waits
    Tap();
    EXPECT_EQ(main().gameState, MainController::kRunning);
    EXPECT_EQ(play().playPhase, 1);
    EXPECT_EQ(stick().direction, -1);
    EXPECT_TRUE(stick().Shielded());
    for (BlockManager* c : Cells()) {
        if (c->cellState == BlockManager::kDot) {
            EXPECT_NEAR(c->stateTimer, 6, 0.02f);
        }
    }
    game().Frame();
    Tap();
    EXPECT_EQ(stick().direction, 1);
}

TEST_F(PlayControllerTest, SpinSpeedsUpPastOneHundredPoints) {
    LoadPlay(1, 100);
    StartRunning();
    const float base = play().baseMaxSpinSpeed;
    Collect(101);
    EXPECT_FLOAT_EQ(play().maxSpinSpeed, base + 0.002f);
    Collect(499);
    EXPECT_FLOAT_EQ(play().maxSpinSpeed, base + 1);
    EXPECT_EQ(main().gameState, MainController::kRunning);   // level 100 never ends in success
}

TEST_F(PlayControllerTest, TheShieldLastsThreeSecondsAfterTheFirstTapAndAfterAContinue) {
    LoadPlay(1, 1);
    StartRunning();
    game().Seconds(2.9f);
    CellUnderStick(BlockManager::kWall);
    game().Frames(2);
    EXPECT_EQ(main().gameState, MainController::kRunning);   // shielded: passes through
    game().Seconds(0.4f);
    EXPECT_FALSE(stick().Shielded());
    CellUnderStick(BlockManager::kWall);
    game().Frames(2);
    EXPECT_EQ(main().gameState, MainController::kOver);
    EXPECT_FALSE(play().stick->ActiveSelf());                // exploded

    game().Seconds(2);
    play().ContinueAttempt();
    EXPECT_EQ(main().gameState, MainController::kContinued);
    EXPECT_TRUE(play().stick->ActiveSelf());
    game().Seconds(1);
    Tap();                                                    // the tap that resumes shields anew
    EXPECT_EQ(main().gameState, MainController::kRunning);
    game().Seconds(2.8f);
    CellUnderStick(BlockManager::kWall);
    game().Frames(2);
    EXPECT_EQ(main().gameState, MainController::kRunning);
    game().Seconds(0.3f);
    CellUnderStick(BlockManager::kWall);
    game().Frames(2);
    EXPECT_EQ(main().gameState, MainController::kOver);
}

TEST_F(PlayControllerTest, TheTargetDotWinsAndOpensTheNextLevel) {
    struct Case { int level, maxLevel, attempts; WorldRecord after; int totalLevelGain; };
    const Case cases[] = {
        {7, 7, 0, {8, 8, 0}, 1},      // frontier: the next level opens and starts its own count
        {5, 9, 2, {6, 9, 2}, 0},      // replaying an old level
        {9, 9, 3, {10, 10, 0}, 1},
    };
    LoadPlay(2, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ChooseWorldAndLevel(2, c.level, c.maxLevel, c.attempts);
        game().prefs().SetInt(keys::kTotalLevel.name, c.maxLevel - 1);   // as the progress so far gives it
        const int total = Key(keys::kTotalLevel);
        StartRunning();
        Collect(c.level + 19);
        EXPECT_EQ(main().gameState, MainController::kRunning);
        Collect(1);
        EXPECT_EQ(main().gameState, MainController::kOver);
        EXPECT_EQ(play().succeeded, 1);
        EXPECT_EQ(Record(2), c.after);
        EXPECT_EQ(Key(keys::kTotalLevel), total + c.totalLevelGain);
        EXPECT_EQ(sound().successSound.simultaneousPlayCount, 1);
        game().Seconds(1.6f);
        EXPECT_EQ(main().currentPanel, 1);   // the result panel
    }
}

// A record of a level far beyond the world's last plays the last level: its layout is built in
// a few frames instead of minutes.
TEST_F(PlayControllerTest, ARecordBeyondTheWorldsLevelsPlaysItsLastLevel) {
    LoadPlay(1, 1);
    ChooseWorldAndLevel(1, 100000);
    StartAttempt();
    WaitUntilBuilt();
    EXPECT_EQ(play().currentLevel, GlobalGameHelper::LevelsPerWorld);
    EXPECT_EQ(Cells().size(), static_cast<size_t>(LayoutFor(1, GlobalGameHelper::LevelsPerWorld).cellCount));
}

TEST_F(PlayControllerTest, AFrontierAttemptIsCountedWhenItStarts) {
    LoadPlay(1, 4);
    ChooseWorldAndLevel(1, 4, 4, 2);
    StartAttempt();
    EXPECT_EQ(Record(1), (WorldRecord{4, 4, 3}));
    ChooseWorldAndLevel(1, 2, 4, 3);
    StartAttempt();
    EXPECT_EQ(Record(1), (WorldRecord{2, 4, 3}));   // not at the frontier: unchanged
}

TEST_F(PlayControllerTest, ACrashSavesNothingAndEmptiesTheLevelFile) {
    LoadPlay(1, 3);
    game().files().WriteAll(play().levelFilePath, "stale");
    StartRunning();
    game().Seconds(3.1f);
    const int total = Key(keys::kTotalLevel);
    CellUnderStick(BlockManager::kWall);
    game().Frames(2);
    EXPECT_EQ(main().gameState, MainController::kOver);
    EXPECT_EQ(sound().crashSound.simultaneousPlayCount, 1);
    EXPECT_EQ(Record(1), (WorldRecord{3, 3, 1}));
    EXPECT_EQ(Key(keys::kTotalLevel), total);
    game().WaitForSaves();
    EXPECT_EQ(game().files().ReadAll(play().levelFilePath).value_or("missing"), "");
    play().FailAttempt();   // a second end request changes nothing
    game().Seconds(1.6f);
    EXPECT_EQ(main().currentPanel, 1);
}

class ContinueTest : public PlayControllerTest {
protected:
    void SetUp() override {
        PlayControllerTest::SetUp();
        game().prefs().SetInt(keys::kPlayTimes.name, 6);
        game().prefs().SetInt(keys::kCoins.name, 100);
        game().prefs().SetString(keys::kStickUnlocked.name, ",0,3,");   // a second stick: coins may pay
        LoadPlay(1, 30);
    }
    void CrashWithScore(int points) {
        Collect(points);
        stick().stateTimer = 0;   // the shield ends now
        game().Frame();
        CellUnderStick(BlockManager::kWall);
        game().Frames(2);
        ASSERT_EQ(main().gameState, MainController::kOver);
    }
};

TEST_F(ContinueTest, FourPointsAreTooFewForAContinue) {
    StartRunning();
    CrashWithScore(4);
    game().Seconds(1.2f);
    EXPECT_NE(main().currentPanel, 2);
    game().Seconds(0.4f);
    EXPECT_EQ(main().currentPanel, 1);
}

TEST_F(ContinueTest, FivePointsOfferOneContinueAfterASecond) {
    StartRunning();
    ASSERT_TRUE(play().CanContinueWithCoins());
    CrashWithScore(5);
    game().Seconds(0.9f);
    EXPECT_EQ(main().currentPanel, -1);
    game().Seconds(0.2f);
    EXPECT_EQ(main().currentPanel, 2);   // the continue offer
    play().ContinueAttempt();
    EXPECT_EQ(score().score, 5);         // score and target stay
    EXPECT_EQ(PlayerController::targetCount, 50);
    game().Seconds(0.5f);
    Tap();
    CrashWithScore(0);
    game().Seconds(1.2f);
    EXPECT_NE(main().currentPanel, 2);   // the one continue is used
    game().Seconds(0.4f);
    EXPECT_EQ(main().currentPanel, 1);
}

TEST_F(ContinueTest, CoinsPayOnlyWithASecondStickAndEnoughCoins) {
    EXPECT_TRUE(play().CanContinueWithCoins());
    main().continueWorldLimit = 1;   // WorldMax is 1: not above the limit
    EXPECT_FALSE(play().CanContinueWithCoins());
    main().continueWorldLimit = -1;
    play().unlockedSticks = {"", "0", ""};
    EXPECT_FALSE(play().CanContinueWithCoins());
    main().requireSecondStick = false;
    EXPECT_TRUE(play().CanContinueWithCoins());
    GlobalHelper::AddCoins(-81);
    EXPECT_FALSE(play().CanContinueWithCoins());   // 19 coins < 20
}

TEST_F(PlayControllerTest, RandomSticksGoThroughEveryUnlockedStickBeforeRepeating) {
    game().prefs().SetInt(keys::kStickId.name, -1);
    game().prefs().SetString(keys::kStickUnlocked.name, ",0,3,7,");
    LoadPlay(1, 1);
    std::vector<int> used;
    for (int i = 0; i < 6; ++i) {
        StartAttempt();
        used.push_back(play().attemptStickId);
        EXPECT_EQ(play().stick->name, "Stick_" + std::to_string(play().attemptStickId));
    }
    EXPECT_EQ(std::set<int>(used.begin(), used.begin() + 3), (std::set<int>{0, 3, 7}));
    EXPECT_EQ(std::set<int>(used.begin() + 3, used.end()), (std::set<int>{0, 3, 7}));
}

TEST_F(PlayControllerTest, BadStickSettingsFallBackToStickZero) {
    struct Case { int stickId; const char* unlocked; int expected; };
    const Case cases[] = {
        {99, ",0,", 0},          // a tampered id
        {-7, ",0,", 0},
        {12, ",0,", 12},         // a valid id is used as it is
        {-1, ",", 0},            // random with no stick listed: 0, and the choice is saved
        {-1, "x,5,", 0},         // not framed: read as far as it parses, here nothing
        {-1, "5,x,9,", 5},       // read up to the bad entry
        {-1, ",5,x,9,", 5},
    };
    LoadPlay(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked);
        game().prefs().SetInt(keys::kStickId.name, c.stickId);
        game().prefs().SetString(keys::kStickUnlocked.name, c.unlocked);
        LoadPlay(1, 1);
        StartAttempt();
        EXPECT_EQ(play().attemptStickId, c.expected);
        ASSERT_TRUE(play().stick);
        if (c.stickId == -1) {
            EXPECT_EQ(Key(keys::kStickId), c.expected == 0 ? 0 : -1);
        }
    }
}

TEST_F(PlayControllerTest, RestartsKeepShowingTheStartHintUntilAnAttemptEnds) {
    LoadPlay(1, 1);
    Object& hint = engine().world.Create("StartHint");
    main().panels.resize(8);
    main().panels[7] = &hint;
    StartAttempt();
    EXPECT_TRUE(play().startHintShown);
    EXPECT_TRUE(hint.ActiveSelf());
    StartAttempt();
    EXPECT_TRUE(hint.ActiveSelf());
    WaitUntilBuilt();
    Tap();
    EXPECT_FALSE(hint.ActiveSelf());
    play().FailAttempt();
    EXPECT_FALSE(play().startHintShown);
}

TEST_F(PlayControllerTest, HintsSkipTheFrontierLevel) {
    game().prefs().SetInt(keys::kHintTotal.name, 1);
    LoadPlay(1, 6);
    StartAttempt();
    WaitUntilBuilt();
    play().UseHint();
    EXPECT_EQ(PlayerController::hintUsed, 1);
    EXPECT_EQ(Key(keys::kHintTotal), 0);
    EXPECT_EQ(Record(1), (WorldRecord{6, 7, 0}));
    play().UseHint();   // one per run of the app
    EXPECT_EQ(Key(keys::kHintTotal), 0);
}

// Level completions reach the leaderboards through scripted game services.
class LevelReportTest : public PlayControllerTest {
protected:
    ScriptedGameServices& Connect() {
        GlobalMarketHelper::makePlatformServices = [this] {
            auto s = std::make_unique<ScriptedGameServices>();
            services = s.get();
            return s;
        };
        GlobalMarketHelper::Connect(1);
        return *services;
    }
    std::vector<int64_t> Board(int board) {
        std::vector<int64_t> values;
        for (const auto& [id, value] : services->reports)
            if (id == GlobalMarketHelper::LeaderboardId(board)) values.push_back(value);
        return values;
    }
    void Win(int level) {
        StartRunning();
        Collect(level + 20);
        game().Seconds(1.6f);
    }
    ScriptedGameServices* services = nullptr;
};

TEST_F(LevelReportTest, LeaderboardOneGetsOnlyLevelsAboveTheThreshold) {
    LoadPlay(1, 1);
    Connect();
    GlobalGameHelper::levelReportThreshold = 2;
    for (int level = 1; level <= 4; ++level) {
        ChooseWorldAndLevel(1, level, level);
        Win(level);
    }
    EXPECT_EQ(Board(1), (std::vector<int64_t>{3, 4}));
    EXPECT_EQ(Board(2), (std::vector<int64_t>{1, 2, 3, 4}));   // the total is not gated
}

// Levels 1 to 4 done, a hint at level 5 opens level 6: winning level 5 afterwards opens nothing
// new, so the total only follows the records (5) and leaderboard 2 hears nothing.
TEST_F(LevelReportTest, AWinAfterAHintAtTheFrontierAddsNothingToTheTotal) {
    game().prefs().SetInt(keys::kWorldMax.name, 1);
    game().prefs().SetInt(keys::kTotalLevel.name, 4);
    game().prefs().SetInt(keys::kHintTotal.name, 1);
    LoadPlay(1, 5);
    ChooseWorldAndLevel(1, 5, 5);
    Connect();
    StartAttempt();
    WaitUntilBuilt();
    play().UseHint();
    ASSERT_EQ(Record(1), (WorldRecord{5, 6, 0}));
    EXPECT_EQ(Key(keys::kTotalLevel), 4);
    Tap();
    Collect(25);
    game().Seconds(1.6f);
    EXPECT_EQ(Record(1), (WorldRecord{6, 6, 0}));
    EXPECT_EQ(Key(keys::kTotalLevel), 5);
    EXPECT_TRUE(Board(2).empty());
    EXPECT_EQ(Board(1), (std::vector<int64_t>{5}));
}

// Counts written into the store and the level file by hand sit at the end of int: the next
// frontier attempt and the next new level stop there instead of wrapping to a negative count
// (the total heard by leaderboard 2 is the one counted up, before the records recompute it).
TEST_F(LevelReportTest, CountsFromHandWrittenSavesStopAtTheEndOfInt) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case { int totalBefore, attemptsBefore, reported, attemptsAfter; };
    const Case cases[] = {
        {kMax, kMax, kMax, kMax},
        {-5, 0, 1, 1},   // a negative count reads as none
    };
    LoadPlay(2, 7);
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalBefore);
        services->reports.clear();
        ChooseWorldAndLevel(2, 7, 7, c.attemptsBefore);
        game().prefs().SetInt(keys::kTotalLevel.name, c.totalBefore);
        StartRunning();
        EXPECT_EQ(Record(2), (WorldRecord{7, 7, c.attemptsAfter}));
        Collect(7 + 20);
        EXPECT_EQ(play().succeeded, 1);
        EXPECT_EQ(Board(2), (std::vector<int64_t>{c.reported}));
        EXPECT_EQ(Record(2), (WorldRecord{8, 8, 0}));
    }
}

}  // namespace
}  // namespace ts::test
