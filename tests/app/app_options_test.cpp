// The game's flags as a player types them: worlds the game has, and the exit code of the rest.
#include "app/app_options.h"
#include "app/script_runner.h"
#include "services/global_game_helper.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace ts {
namespace {

// Builds the argc/argv pair that main would get. The arguments come in by value because argv needs
// writable char pointers, and those pointers refer to the strings in args, so argv is only good
// until this call returns. There is no closing null entry; the count alone marks the end.
std::optional<AppOptions> Parse(std::vector<std::string> args, std::string& error) {
    // The program name has to go in before the pointers are collected, since inserting at the
    // front moves the strings and can reallocate the vector.
    args.insert(args.begin(), "tapsphere");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return ParseAppOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(AppOptions, WorldIsOneTheGameHas) {
    // The upper bound is inclusive: world 0 and world WorldCount are both accepted. The refused
    // list below starts at 4, so raising WorldCount to 4 or more means changing that list too.
    for (int world = 0; world <= GlobalGameHelper::WorldCount; ++world) {
        std::string error;
        const auto o = Parse({"--world", std::to_string(world)}, error);
        ASSERT_TRUE(o) << world << ": " << error;
        EXPECT_EQ(o->world, world);
    }
    // 2147483647 still fits a 32-bit int, so it has to fail on the range and not on overflow. 1.5
    // starts with a valid world number, so reading only the leading digits would let it through.
    for (const char* bad : {"4", "5", "999", "-1", "2147483647", "1.5", ""}) {
        std::string error;
        EXPECT_FALSE(Parse({"--world", bad}, error)) << bad;
        EXPECT_NE(error.find("--world"), std::string::npos) << error;
    }
}

// A two-player port is 1..65535, or 0 for one the system picks; not given, it is -1.
TEST(AppOptions, TwoPlayerPortIsAPortOrZero) {
    for (const auto& [text, port] : std::vector<std::pair<std::string, int>>{{"0", 0}, {"1", 1}, {"12128", 12128}, {"65535", 65535}}) {
        std::string error;
        const auto o = Parse({"--p2p-port", text}, error);
        ASSERT_TRUE(o) << text << ": " << error;
        EXPECT_EQ(o->p2pPort, port);
    }
    // The first values outside the range on either side. Typing -1 is refused although the parsed
    // options use -1 for a port that was not given, so a player cannot enter that marker by hand.
    for (const char* bad : {"-1", "65536", "1.5", ""}) {
        std::string error;
        EXPECT_FALSE(Parse({"--p2p-port", bad}, error)) << bad;
    }
    std::string error;
    EXPECT_EQ(Parse({"--headless"}, error)->p2pPort, -1);
}

// Each refusal names what was wrong in one line; none of them starts the game.
TEST(AppOptions, RefusedCommandLines) {
    // says is a fragment looked for inside the message, so a case may give only the part of the
    // wording that matters. --headless and --screenshot appear in both orders because the conflict
    // must be found whichever comes first.
    struct Case { std::vector<std::string> args; const char* says; };
    const Case cases[] = {
        {{"--data-dir", "--headless"}, "--data-dir needs a value, not the flag --headless"},
        {{"--script", "--autoplay"}, "--script needs a value, not the flag --autoplay"},
        {{"--lang", "-h"}, "--lang needs a value, not the flag -h"},
        {{"--screenshot", "--frames", "3"}, "--screenshot needs a value, not the flag --frames"},
        {{"--rooms", "--p2p-port"}, "--rooms needs a value"},
        {{"--seed"}, "--seed needs a value"},
        {{"--headless", "--screenshot", "shot.png"}, "--screenshot needs a window"},
        {{"--screenshot", "shot.png", "--headless"}, "--screenshot needs a window"},
        {{"--autoplay", "--script", "s.txt"}, "--autoplay and --script both drive the game"},
        {{"--window", "100"}, "bad value for --window"},
        {{"--jump"}, "unknown flag --jump"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::string line;
        // The joined line is only for the failure output, where it shows which command line broke.
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_FALSE(Parse(c.args, error)) << line;
        EXPECT_NE(error.find(c.says), std::string::npos) << line << "-> " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;   // a value that only looks like a number below zero is still a value
    // Like -h above, -3 starts with a dash, but it must reach the number check and fail there
    // instead of being reported as a flag.
    EXPECT_FALSE(Parse({"--level", "-3"}, error));
    EXPECT_EQ(error, "bad value for --level");
    // A leading dash alone does not make a flag: -dir is taken as the folder name, while -h was
    // refused as a value.
    const auto fine = Parse({"--data-dir", "-dir", "--screenshot", "s.png", "--frames", "2"}, error);
    ASSERT_TRUE(fine) << error;
    EXPECT_EQ(fine->dataDirectory, "-dir");
}

TEST(AppOptions, LangTakesTheGamesCodesAndStandardTags) {
    struct Case { const char* given; const char* code; };
    const Case cases[] = {
        {"DE", "DE"}, {"de", "DE"}, {"de-AT", "DE"}, {"ja", "JP"}, {"JP", "JP"}, {"ja-JP", "JP"},
        {"el", "GR"}, {"gr", "GR"}, {"sv", "SE"}, {"sv_SE", "SE"}, {"ko", "KO"}, {"ru-RU", "RU"},
        {"pt-BR", "PT"}, {"PT-br", "PT"}, {"en-US", "EN"}, {"en_GB", "EN"}, {"es-419", "ES"},
        {"zh", "ZH"}, {"zh-Hans", "ZH"}, {"ZH_CN", "ZH"}, {"zh-CN", "ZH"}, {"zh-SG", "ZH"},
        {"zh-Hant", "ZH_TW"}, {"zh-TW", "ZH_TW"}, {"zh_hk", "ZH_TW"}, {"ZH_TW", "ZH_TW"},
        {"zh-Hans-HK", "ZH"},   // the script names the writing; the region only where it is not given
        {"zh-Hant-CN", "ZH_TW"},
    };
    for (const Case& c : cases) {
        const auto code = PlayerSession::LanguageCode(c.given);
        ASSERT_TRUE(code) << c.given;
        EXPECT_EQ(*code, c.code) << c.given;
    }
    // Two kinds of refusal: nl is a well-formed tag for a language the game lacks, while en-, -en
    // and de--AT have an empty part. The last one has a nine-letter part, one more than the eight
    // a language tag allows.
    for (const char* bad : {"xx", "english", "en-", "-en", "de--AT", "zh-Han$", "nl", "", "de-ABCDEFGHI"}) {
        EXPECT_FALSE(PlayerSession::LanguageCode(bad)) << bad;
        PlayerSession session;
        std::string error;
        // The empty string is replaced by "?" here, so this line says nothing about how Configure
        // treats an empty language. The expected 2 equals the exit code that the executable gives
        // for a refused world in the last test.
        EXPECT_EQ(session.Configure(bad[0] ? bad : "?", "", error), 2) << bad;
        EXPECT_NE(error.find("EN en"), std::string::npos) << error;   // the accepted values, in the one line
        EXPECT_NE(error.find("ZH_TW zh-Hant"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(AppOptions, TheGameRefusesAWorldBeyondItsRangeWithTheUsage) {
    const std::string out = fmt::format("{}/tapsphere-world-out.txt", ::testing::TempDir());
    // Runs the built executable through the shell. 2>&1 must follow the file redirection,
    // otherwise stderr would still go to the old stdout and the usage text could be missed.
    const std::string command = fmt::format("{}/tapsphere --headless --autoplay --world 5 >'{}' 2>&1", TS_TEST_BINARY_DIR, out);
    const int status = std::system(command.c_str());
    // system returns a wait status, not an exit code. WEXITSTATUS means something only after a
    // normal exit, so that is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::FILE* f = std::fopen(out.c_str(), "r");
    ASSERT_NE(f, nullptr);
    // Only the first 4096 bytes are searched; the resize then cuts the buffer to what was actually
    // read.
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    EXPECT_NE(text.find("usage: tapsphere"), std::string::npos) << text;
    std::remove(out.c_str());
}

}  // namespace
}  // namespace ts
