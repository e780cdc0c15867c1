// Scripts as editors on every system write them, and the inputs that must never run: times and
// points that are not numbers, and paths that are not readable files.
#include "app/script_runner.h"
#include "support/temp_dir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace ts {
namespace {

TEST(ScriptParse, TimesAndPointsThatAreNoFiniteNumbersAreRefusedWithTheirLine) {
    // The spelled-out forms cover sign and letter case. 1e39 is finite as a double but above the
    // largest float, about 3.4e38, and 1e400 is too large even for a double. A check for the words
    // nan and inf alone would miss both.
    const std::vector<std::string> bad = {
        "nan quit\n", "inf quit\n", "-nan quit\n", "infinity tap\n", "1 tap\nNaN quit\n",
        "1 tap nan,3\n", "1 tap 3,inf\n", "1 tap -inf,-inf\n", "1 tap 1e39,0\n",
        // the two-player lines: their own time, and the longest wait
        "nan field NameField Ann\n", "inf wait connected 5\n", "1 wait connected nan\n", "1 wait connected inf\n",
        "1 wait connected -inf\n", "1 wait connected 1e400\n",
    };
    for (const std::string& text : bad) {
        std::string error;
        EXPECT_FALSE(ScriptRunner::Parse(text, error)) << text;
        const int line = text.starts_with("1 tap\n") ? 2 : 1;
        EXPECT_TRUE(error.starts_with(fmt::format("line {}:", line))) << text << " -> " << error;
    }
}

TEST(ScriptParse, ByteOrderMarkAndEveryLineEndingGiveTheSameLines) {
    struct Case { const char* name; std::string text; };
    // The byte order mark is a separate literal because a hex escape takes in every hex digit
    // after it, so the 1 of "1 tap" would become part of the last byte. The two marked cases also
    // lack a final line ending.
    const Case cases[] = {
        {"LF", "1 tap 10,20\n# note\n2 key Escape\n3 quit\n"},
        {"CRLF", "1 tap 10,20\r\n# note\r\n2 key Escape\r\n3 quit\r\n"},
        {"CR", "1 tap 10,20\r# note\r2 key Escape\r3 quit\r"},
        {"BOM CRLF", "\xEF\xBB\xBF" "1 tap 10,20\r\n# note\r\n2 key Escape\r\n3 quit"},
        {"BOM CR", "\xEF\xBB\xBF" "1 tap 10,20\r# note\r2 key Escape\r3 quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto script = ScriptRunner::Parse(c.text, error);
        ASSERT_TRUE(script) << error;
        const auto& lines = script->Lines();
        // The note yields no entry but keeps its place in the count: the entries carry the numbers
        // 1, 3 and 4. Counting CRLF as two line ends would shift them.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].number, 1);
        EXPECT_EQ(lines[0].action, "tap");
        EXPECT_EQ(lines[0].arg, "10,20");
        EXPECT_EQ(lines[1].number, 3);
        EXPECT_EQ(lines[1].arg, "Escape");
        EXPECT_EQ(lines[2].number, 4);
        EXPECT_EQ(lines[2].action, "quit");
    }
    std::string error;
    EXPECT_FALSE(ScriptRunner::Parse("1 tap\r\r\rsoon quit\r", error));
    EXPECT_TRUE(error.starts_with("line 4:")) << error;   // blank lines still count
}

class ScriptFileTest : public test::TempDirTest {
protected:
    // Runs the executable on a script and returns its exit code, or -1 if it did not exit
    // normally. Each call replaces errors with the stderr of that run.
    int RunGame(const std::string& scriptPath) {
        const std::string cmd = fmt::format("{}/tapsphere --headless --seed 3 --frames 600 --data-dir '{}' --script '{}' 2>'{}'",
                                            TS_TEST_BINARY_DIR, PathOf("data"), scriptPath, PathOf("stderr.txt"));
        const int status = std::system(cmd.c_str());
        std::ifstream in(PathOf("stderr.txt"));
        errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string errors;
};

TEST_F(ScriptFileTest, AFolderOrAMissingFileIsAnErrorNotAnEmptyRun) {
    // On POSIX systems a folder can be opened for reading and fail only at the read, so it is
    // tested apart from a missing path.
    for (const std::string& path : {dir_, PathOf("missing.txt")}) {
        std::string error;
        bool unreadable = false;
        EXPECT_FALSE(ScriptRunner::LoadFile(path, error, unreadable)) << path;
        EXPECT_TRUE(unreadable) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        // An unreadable script exits with 1; a script that was read but does not parse exits with
        // 2, as the next test expects.
        EXPECT_EQ(RunGame(path), 1) << path << ": " << errors;
        EXPECT_NE(errors.find("cannot read the script"), std::string::npos) << errors;
    }
}

TEST_F(ScriptFileTest, ANotANumberTimeStopsTheGameBeforeItRuns) {
    std::ofstream(PathOf("nan.txt")) << "nan quit\n";
    EXPECT_EQ(RunGame(PathOf("nan.txt")), 2) << errors;   // today's fault: it ran all its frames, never quitting
    EXPECT_NE(errors.find("line 1:"), std::string::npos) << errors;
    // The counterpart that must run: a byte order mark, CRLF endings and a tap without a point
    // still reach the quit line and exit with 0.
    std::ofstream(PathOf("crlf.txt")) << "\xEF\xBB\xBF" "0.5 tap\r\n1 quit\r\n";
    EXPECT_EQ(RunGame(PathOf("crlf.txt")), 0) << errors;
}

}  // namespace
}  // namespace ts
