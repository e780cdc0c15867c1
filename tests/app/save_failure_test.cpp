// A run that cannot save (full disk, a file where the data folder should be) ends with a
// non-zero exit and leaves no temp files behind.
#include "app/autoplay_bot.h"
#include "content/game_content.h"
#include "platform/files/faulty_file_system.h"
#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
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

}  // namespace
}  // namespace ts::test
