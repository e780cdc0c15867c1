// The game's flags as a player types them: worlds the game has, and the exit code of the rest.
#include "app/app_options.h"
#include "services/global_game_helper.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace ts {
namespace {

std::optional<AppOptions> Parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "tapsphere");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return ParseAppOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(AppOptions, WorldIsOneTheGameHas) {
    for (int world = 0; world <= GlobalGameHelper::WorldCount; ++world) {
        std::string error;
        const auto o = Parse({"--world", std::to_string(world)}, error);
        ASSERT_TRUE(o) << world << ": " << error;
        EXPECT_EQ(o->world, world);
    }
    for (const char* bad : {"4", "5", "999", "-1", "2147483647", "1.5", ""}) {
        std::string error;
        EXPECT_FALSE(Parse({"--world", bad}, error)) << bad;
        EXPECT_NE(error.find("--world"), std::string::npos) << error;
    }
}

TEST(AppOptions, TheGameRefusesAWorldBeyondItsRangeWithTheUsage) {
    const std::string out = fmt::format("{}/tapsphere-world-out.txt", ::testing::TempDir());
    const std::string command = fmt::format("{}/tapsphere --headless --autoplay --world 5 >'{}' 2>&1", TS_TEST_BINARY_DIR, out);
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::FILE* f = std::fopen(out.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    EXPECT_NE(text.find("usage: tapsphere"), std::string::npos) << text;
    std::remove(out.c_str());
}

}  // namespace
}  // namespace ts
