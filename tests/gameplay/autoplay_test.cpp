// The autoplay bot as a player would run it: the game's own executable, headless.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>

namespace {

// status gets what pclose returns, the shell's wait status, which is 0 when the game exits with
// code 0; it is -1 when popen yields no pipe.
std::string RunGame(const std::string& args, int& status) {
    // 2>&1 sends stderr down the same pipe, so a failing check prints the game's errors too.
    const std::string command = std::string(TS_TEST_BINARY_DIR) + "/tapsphere " + args + " 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 512> buf{};
        while (fgets(buf.data(), static_cast<int>(buf.size()), p)) out += buf.data();
        status = pclose(p);
    } else {
        status = -1;
    }
    return out;
}

TEST(Autoplay, AHeadlessRunOfTheFirstLevelEndsWithAResult) {
    int status = 0;
    const std::string args = "--headless --autoplay --attempts 2 --world 1 --level 1 --seed 7";
    const std::string out = RunGame(args, status);
    EXPECT_EQ(status, 0) << out;
    // The three literals join into one pattern. regex_search allows other output before and after,
    // but the three lines must follow one another directly.
    const std::regex line(R"(attempt 1: world 1 level 1 score \d+ seconds \d+\.\d\d result (success|crash)\n)"
                          R"(attempt 2: world 1 level 1 score \d+ seconds \d+\.\d\d result (success|crash)\n)"
                          R"(autoplay: 2 attempts, \d won, \d crashed, best score \d+, mean seconds \d+\.\d\d\n)");
    EXPECT_TRUE(std::regex_search(out, line)) << out;
    int again = 0;
    EXPECT_EQ(RunGame(args, again), out);   // the same seed and flags give the same lines
}

}  // namespace
