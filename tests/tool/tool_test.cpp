// tapsphere-tool as scripts use it: one answer per line on stdout, exit 2 and nothing on
// stdout for bad usage.
#include "gameplay/level_layout.h"
#include "gameplay/replay_format.h"
#include "gameplay/replay_keeper.h"
#include "platform/files/file_system.h"
#include "platform/store/key_value_store.h"
#include "build_settings/build_settings.h"
#include "checksums/hashing.h"
#include "services/level_data.h"
#include "services/persisted_keys.h"
#include "support/xxhash_reference.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/service_request.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#ifdef TS_HAVE_LIBXXHASH
#include <xxhash.h>
#endif

namespace ts {
namespace {

struct Output {
    int exitCode = -1;
    std::vector<std::string> lines;
};

std::string ToolPath() { return std::string(TS_TEST_BINARY_DIR) + "/tapsphere-tool"; }

// Arguments are single-quoted for the shell; none of the test's arguments holds a quote.
Output RunTool(const std::vector<std::string>& args) {
    std::string command = fmt::format("'{}'", ToolPath());
    for (const auto& a : args) command += fmt::format(" '{}'", a);
    command += " 2>/dev/null";
    Output out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    const int status = pclose(pipe);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        out.lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(ToolPath())) << ToolPath(); }
};

TEST_F(ToolTest, HashCommandsPrintOneUnsignedDecimalOrDigest) {
    EXPECT_EQ(RunTool({"md5", "abc"}).lines, std::vector<std::string>{"900150983cd24fb0d6963f7d28e17f72"});
    EXPECT_EQ(RunTool({"hash", "a b"}).lines, std::vector<std::string>{std::to_string(HashText("a b"))});
    EXPECT_EQ(RunTool({"checkdigits", "3,3,0,"}).lines, std::vector<std::string>{CheckDigits("3,3,0,")});
    EXPECT_EQ(RunTool({"packid"}).lines, std::vector<std::string>{DefaultBuildSettings().packId});
#ifdef TS_HAVE_LIBXXHASH
    EXPECT_EQ(RunTool({"xxh32", "abc"}).lines, std::vector<std::string>{std::to_string(XXH32("abc", 3, 0))});
    EXPECT_EQ(RunTool({"xxh32", "--seed", "4294967295", "abc"}).lines,
              std::vector<std::string>{std::to_string(XXH32("abc", 3, 4294967295u))});
#else
    GTEST_SKIP() << test::kNoLibxxhash;   // the checks above ran
#endif
}

TEST_F(ToolTest, PickAndLayoutPrintOneValuePerLineInDrawOrder) {
    std::vector<std::string> expected;
    for (int v : PickDistinctHashed(0, 9, 4, "key")) expected.push_back(std::to_string(v));
    EXPECT_EQ(RunTool({"pick", "0", "9", "4", "key"}).lines, expected);

    const Output layout = RunTool({"layout", "1", "3"});
    const std::string description = LevelDescription(1, 3, DefaultBuildSettings().packId);
    expected = {description, "131"};
    for (int v : StartingWalls(description, LayoutFor(1, 3))) expected.push_back(std::to_string(v));
    EXPECT_EQ(layout.exitCode, 0);
    EXPECT_EQ(layout.lines, expected);
}

TEST_F(ToolTest, RecordsAndPrefsReadADataDirectory) {
    const auto dir = std::filesystem::temp_directory_path() / ("ts-tool-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        auto disk = MakeDiskFileSystem();
        KeyValueStore store(*disk, dir.string() + "/" + std::string(kStoreFileName));
        LevelDataStore levels(*disk, store, dir.string(), DefaultBuildSettings().packId, GameHashing());
        levels.OpenLevelDataFile();
        levels.SaveWorldRecord(0, 3, 5, 1, true);
        levels.SaveWorldRecord(2, 7, 9, 0, true);
        store.SetInt(keys::kCoins.name, 42);
        store.Flush();
    }
    EXPECT_EQ(RunTool({"records", "--data-dir", dir.string()}).lines,
              (std::vector<std::string>{"0: 3,5,1", "1: 1,1,0", "2: 7,9,0"}));
    const auto prefs = RunTool({"prefs", "--data-dir", dir.string()}).lines;
    EXPECT_NE(std::find(prefs.begin(), prefs.end(), "COINS=42"), prefs.end());
    EXPECT_EQ(std::count_if(prefs.begin(), prefs.end(), [](const std::string& l) { return l.starts_with("LevelDataHash="); }), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(ToolTest, WireCommandsMatchTheWireModule) {
    const WireKeys keys = WireKeys::FromSettings(DefaultBuildSettings());
    EXPECT_EQ(RunTool({"peercode", "1200.5_0_1_3_2.5_"}).lines,
              std::vector<std::string>{PeerCheckCode(keys, "1200.5_0_1_3_2.5_")});
    const auto request = RunTool({"request", "0", "10.0.0.5", "12128", "000", "--nonce", "417"});
    EXPECT_EQ(request.exitCode, 0);
    EXPECT_EQ(request.lines, std::vector<std::string>{*BuildServiceRequest(keys, {0, "10.0.0.5", 12128, "000"}, 417)});
    const auto random = RunTool({"request", "1", "10.0.0.5", "12128", "100"});
    ASSERT_EQ(random.lines.size(), 1u);
    EXPECT_TRUE(VerifyServiceRequest(keys, random.lines[0]));

    const auto secret = std::filesystem::temp_directory_path() / ("ts-tool-secret-" + std::to_string(getpid()));
    std::ofstream(secret) << "OtherSecret\n";
    const WireKeys other("OtherSecret", DefaultBuildSettings().hashSeed);
    EXPECT_EQ(RunTool({"peercode", "--secret-file", secret.string(), "000"}).lines,
              std::vector<std::string>{PeerCheckCode(other, "000")});
    const auto otherRequest = RunTool({"request", "--secret-file", secret.string(), "0", "1.2.3.4", "5", "000"});
    ASSERT_EQ(otherRequest.lines.size(), 1u);
    EXPECT_TRUE(VerifyServiceRequest(other, otherRequest.lines[0]));
    EXPECT_FALSE(VerifyServiceRequest(keys, otherRequest.lines[0]));
    std::filesystem::remove(secret);
    EXPECT_EQ(RunTool({"peercode", "--secret-file", secret.string(), "000"}).exitCode, 1);
}

TEST_F(ToolTest, ParseReplyPrintsTheCodeAndOneFieldPerLine) {
    EXPECT_EQ(RunTool({"parse-reply", "0040&1&12345&1.2.3.4,5000|5.6.7.8,6000|"}).lines,
              (std::vector<std::string>{"code 004", "host 0", "me 1", "seed 12345", "peer 1.2.3.4,5000", "peer 5.6.7.8,6000"}));
    EXPECT_EQ(RunTool({"parse-reply", "1027.123456,10.0.0.5,12128"}).lines,
              (std::vector<std::string>{"code 102", "room 7.123456", "owner 10.0.0.5,12128"}));
    EXPECT_EQ(RunTool({"parse-reply", "11210.0.0.5,12128"}).lines,
              (std::vector<std::string>{"code 112", "endpoint 10.0.0.5,12128"}));
    EXPECT_EQ(RunTool({"parse-reply", "-98"}).lines, std::vector<std::string>{"code -98"});
    const auto bad = RunTool({"parse-reply", "0030&1&12345"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.lines, std::vector<std::string>{"code 003"});
    EXPECT_EQ(RunTool({"parse-reply", "00"}).exitCode, 1);
}

TEST_F(ToolTest, BadUsageExitsWithTwoAndPrintsNothingOnStdout) {
    const std::vector<std::vector<std::string>> bad = {
        {}, {"nope"}, {"md5"}, {"md5", "a", "b"}, {"xxh32", "--seed"}, {"xxh32", "--seed", "-1", "a"},
        {"pick", "0", "x", "1", "k"}, {"pick", "0", "9", "1"}, {"layout", "1", "0"}, {"layout", "-1", "1"},
        {"records", "--data-dir"}, {"packid", "extra"},
        {"peercode"}, {"peercode", "--secret-file"}, {"request", "0", "1.2.3.4", "5"},
        {"request", "0", "1.2.3.4", "x", "000"}, {"request", "0", "1.2.3.4", "5", "000", "--nonce", "999"},
        {"request", "0", "1.2.3.4", "5", "000", "--nonce", "99"}, {"parse-reply"}, {"parse-reply", "a", "b"},
        // draws that cannot be made or held: MIN > MAX, COUNT <= 0, COUNT beyond the range, huge
        {"pick", "9", "0", "1", "k"}, {"pick", "0", "9", "0", "k"}, {"pick", "0", "9", "-3", "k"},
        {"pick", "0", "9", "11", "k"}, {"pick", "0", "2147483646", "2147483647", "k"},
        {"pick", "-2147483648", "2147483647", "5", "k"}, {"pick", "0", "2000000000", "100000000", "k"},
    };
    for (const auto& args : bad) {
        const Output out = RunTool(args);
        EXPECT_EQ(out.exitCode, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_TRUE(out.lines.empty());
    }
}

// Every file of a folder with its bytes, to see that a command changed nothing.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    auto disk = MakeDiskFileSystem();
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out[e.path().filename().string()] = disk->ReadAll(e.path().string()).value_or("(unreadable)");
    return out;
}

TEST_F(ToolTest, ReadCommandsLeaveADamagedDataDirectoryAsTheyFoundIt) {
    const auto dir = std::filesystem::temp_directory_path() / ("ts-tool-ro-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto disk = MakeDiskFileSystem();
    const std::string store = dir.string() + "/" + std::string(kStoreFileName);
    {
        KeyValueStore s(*disk, store);
        s.SetInt(keys::kCoins.name, 7);
        s.Flush();
        s.SetInt(keys::kCoins.name, 8);
        s.Flush();   // 8 in the store, 7 in its previous copy
    }
    disk->WriteAll(store, "TAPSPHERE-STORE\t1\ni\tCOINS\t99\nEND\t1\t0000000000000000\n");   // checksum wrong
    disk->WriteAll(dir.string() + "/" + std::string(kLevelDataFileName), std::string(60, 'x'));
    const auto before = Snapshot(dir);

    const Output prefs = RunTool({"prefs", "--data-dir", dir.string()});
    EXPECT_EQ(prefs.exitCode, 0);
    EXPECT_EQ(prefs.lines, std::vector<std::string>{"COINS=7"});   // the previous good copy, as the game would load
    EXPECT_EQ(RunTool({"records", "--data-dir", dir.string()}).lines,
              (std::vector<std::string>{"0: 1,1,0", "1: 1,1,0"}));
    EXPECT_EQ(Snapshot(dir), before);

    disk->WriteAll(store + ".bak", "garbage");
    EXPECT_EQ(RunTool({"prefs", "--data-dir", dir.string()}).exitCode, 1);   // nothing good left to show
    std::filesystem::remove_all(dir);
}

// The game's own headless run keeps its attempts; the tool shows one's header and runs it again.
// A file whose score was written higher (checksum and all) runs to its real score and fails; a
// damaged one is refused with nothing on stdout.
TEST_F(ToolTest, ReplayInfoAndVerifyReadTheGamesReplays) {
    const auto dir = std::filesystem::temp_directory_path() / ("ts-tool-replay-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string game = fmt::format("'{}/tapsphere' --headless --autoplay --attempts 2 --world 2 --level 3 "
                                         "--seed 4 --data-dir '{}' >/dev/null 2>&1", TS_TEST_BINARY_DIR, dir.string());
    ASSERT_EQ(std::system(game.c_str()), 0);
    const std::string best = replay_files::BestPath(dir.string(), 2, 3);
    const Output info = RunTool({"replay", "info", best});
    EXPECT_EQ(info.exitCode, 0);
    ASSERT_GE(info.lines.size(), 5u);
    EXPECT_EQ(info.lines[2], "world 2");
    EXPECT_EQ(info.lines[3], "level 3");
    for (const std::string& file : {best, replay_files::RecentPath(dir.string(), 0), replay_files::RecentPath(dir.string(), 1)}) {
        const Output verify = RunTool({"replay", "verify", file});
        EXPECT_EQ(verify.exitCode, 0) << file;
        ASSERT_EQ(verify.lines.size(), 1u);
        EXPECT_TRUE(verify.lines[0].starts_with("ok score=")) << verify.lines[0];
    }
    auto disk = MakeDiskFileSystem();
    std::string why;
    auto replay = DecodeReplay(disk->ReadAll(best).value_or(""), why);
    ASSERT_TRUE(replay) << why;
    replay->score += 5;
    const std::string inflated = (dir / "inflated.tsr").string();
    disk->WriteAll(inflated, EncodeReplay(*replay));
    const Output differs = RunTool({"replay", "verify", inflated});
    EXPECT_EQ(differs.exitCode, 1);
    ASSERT_EQ(differs.lines.size(), 1u);
    EXPECT_TRUE(differs.lines[0].starts_with("differs: ")) << differs.lines[0];
    const std::string damaged = (dir / "damaged.tsr").string();
    disk->WriteAll(damaged, disk->ReadAll(best).value_or("").substr(0, 40));
    for (const char* command : {"info", "verify"}) {
        const Output out = RunTool({"replay", command, damaged});
        EXPECT_EQ(out.exitCode, 1) << command;
        EXPECT_TRUE(out.lines.empty()) << command;
    }
    EXPECT_EQ(RunTool({"replay", "show", best}).exitCode, 2);
    std::filesystem::remove_all(dir);
}

TEST_F(ToolTest, AMissingDataDirectoryIsAnError) {
    const std::string missing = (std::filesystem::temp_directory_path() / ("ts-tool-none-" + std::to_string(getpid()))).string();
    for (const char* command : {"prefs", "records"}) {
        const Output out = RunTool({command, "--data-dir", missing});
        EXPECT_EQ(out.exitCode, 1) << command;
        EXPECT_TRUE(out.lines.empty()) << command;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace ts
