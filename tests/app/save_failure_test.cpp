// A run that cannot save (full disk, a file where the data folder should be) ends with a
// non-zero exit and leaves no temp files behind.
#include "app/autoplay_bot.h"
#include "content/game_content.h"
#include "platform/files/faulty_file_system.h"
#include "platform/store/key_value_store.h"
#include "platform/engine/ui.h"
#include "services/global_helper.h"
#include "services/localization.h"
#include "services/localization_service.h"
#include "services/msg_window.h"
#include "services/save_problem_notice.h"
#include "support/game_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace ts::test {
namespace {

class SaveFailureTest : public GameTest {
protected:
    int RunGame(const std::string& flags, const std::string& dir) {
        const std::string errPath = dataDir() + "/stderr.txt";
        const std::string cmd = fmt::format("{}/tapsphere --headless --seed 2 --data-dir '{}' {} >/dev/null 2>'{}'",
                                            TS_TEST_BINARY_DIR, dir, flags, errPath);
        const int status = std::system(cmd.c_str());
        std::ifstream in(errPath);
        errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<std::string> TempFiles(const std::string& dir) {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".tmp") found.push_back(e.path().filename().string());
        return found;
    }
    std::string errors;
};

TEST_F(SaveFailureTest, AHeadlessRunIntoAFileWhereTheFolderShouldBeExitsNonZero) {
    const std::string notAFolder = dataDir() + "/data";
    std::ofstream(notAFolder) << "a file";
    for (const char* flags : {"--autoplay --attempts 1 --world 1", "--frames 30"}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(RunGame(flags, notAFolder), 1) << errors;
        EXPECT_NE(errors.find("progress could not be saved"), std::string::npos) << errors;
    }
    EXPECT_EQ(RunGame("--frames 30", dataDir() + "/fine"), 0) << errors;
}

// The disk fills up at the first whole-file write: every temp file of a save (the store's, the
// leaderboards') fails from then on, cut half-way as a full disk leaves it.
TEST_F(SaveFailureTest, AFullDiskLeavesNoTempFilesAndIsReportedAfterTheRun) {
    auto disk = MakeDiskFileSystem();
    FaultyFileSystem full(*disk);
    full.SetPartialWrites(true);
    HeadlessOptions options;
    options.files = &full;
    HeadlessGame& g = StartGame(options);
    full.FailAt(FsOp::WriteAll, 1, FaultMode::FromThen);
    RegisterGameContent(g.engine());
    ts::StartGame(g.engine());
    g.Seconds(3);
    GlobalHelper::AddCoins(5);
    g.Seconds(1);
    g.engine().Quit();
    EXPECT_FALSE(g.SavedEverything());
    EXPECT_EQ(TempFiles(dataDir()), std::vector<std::string>{});
    StartGame();   // the game's writer gets its last try on the full disk before that goes out of scope
    EXPECT_EQ(TempFiles(dataDir()), std::vector<std::string>{});
}

// The player hears of it in the game, once, in the language of the game. Tests may run as root,
// whom no permission stops, so the folder is made unwritable the way that holds for root too:
// a regular file stands where one of its parent folders should be.
class SaveProblemNoticeTest : public GameTest {
protected:
    void PlayUntilHome(HeadlessOptions options, const char* language = nullptr) {
        HeadlessGame& g = StartGame(std::move(options));
        if (language) g.prefs().SetString("game_language", language);   // as a player chose it before
        RegisterGameContent(g.engine());
        ts::StartGame(g.engine());
        for (int i = 0; i < 600 && g.engine().scenes.ActiveName() != "MainScene"; ++i) g.Frame();
        ASSERT_EQ(g.engine().scenes.ActiveName(), "MainScene");
        g.Frames(5);
    }
    std::vector<MsgWindow*> Windows() {
        std::vector<MsgWindow*> found;
        engine().world.Each<MsgWindow>([&](MsgWindow& w) { found.push_back(&w); });
        return found;
    }
    std::string TextOf(MsgWindow& w, const char* child) {
        Object* o = w.object().FindChild(child);
        return o && o->Get<Text>() ? o->Get<Text>()->GetText() : std::string();
    }
};

TEST_F(SaveProblemNoticeTest, AFolderThatCannotBeMadeIsToldOnce) {
    std::ofstream(dataDir() + "/file") << "not a folder";
    HeadlessOptions o;
    o.dataDirectory = dataDir() + "/file/tapsphere";
    o.backgroundSaves = false;
    PlayUntilHome(o);
    EXPECT_FALSE(engine().DataDirectoryWritable());
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(TextOf(*Windows()[0], "TitleBg/Title"), LocalizationService::Lookup("^save_problem_title"));
    EXPECT_NE(TextOf(*Windows()[0], "Panel/Message").find(o.dataDirectory), std::string::npos);
    Windows()[0]->Press();   // OK
    game().Frames(2);
    engine().prefs().Flush();   // every later failure of the run says nothing more
    game().Seconds(2);
    EXPECT_TRUE(Windows().empty());   // once per run
    EXPECT_TRUE(SaveProblemNotice::shown);

}

TEST_F(SaveProblemNoticeTest, TheNoticeSpeaksThePlayersLanguage) {
    std::ofstream(dataDir() + "/file") << "not a folder";
    HeadlessOptions o;
    o.dataDirectory = dataDir() + "/file/tapsphere";
    o.backgroundSaves = false;
    PlayUntilHome(o, "DE");
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(TextOf(*Windows()[0], "TitleBg/Title"), "Fortschritt kann nicht gespeichert werden");
    EXPECT_EQ(TextOf(*Windows()[0], "Button/Text"), "OK");
}

TEST_F(SaveProblemNoticeTest, AWritableFolderShowsNothing) {
    PlayUntilHome({});
    EXPECT_TRUE(engine().DataDirectoryWritable());
    game().Seconds(1);
    EXPECT_TRUE(Windows().empty());
}

// A disk that fills up during the run: the probe passed, the first save that fails tells.
TEST_F(SaveProblemNoticeTest, ASaveThatFailsLaterIsToldToo) {
    auto disk = MakeDiskFileSystem();
    FaultyFileSystem full(*disk);
    HeadlessOptions o;
    o.files = &full;
    PlayUntilHome(o);
    EXPECT_TRUE(Windows().empty());
    full.FailAt(FsOp::WriteAll, 1, FaultMode::FromThen);
    GlobalHelper::AddCoins(5);
    engine().prefs().Flush();
    game().WaitForSaves();
    game().Frames(2);
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(TextOf(*Windows()[0], "TitleBg/Title"), LocalizationService::Lookup("^save_problem_title"));
    full.Disarm();
    game().engine().Quit();
    StartGame();   // the writer's last try reaches a working disk before `full` goes out of scope
}

}  // namespace
}  // namespace ts::test
