// A headless session (the bot playing, coins, level records, language and sound changes) killed
// with SIGKILL at random moments and started again: after every restart the stores load, nothing
// was set aside as damaged, and every value committed before the kill is there.
//
// "Committed" is what the session wrote to its log after FlushNow returned true: the saves go
// through the writer's thread, where Flush only hands the state over, so only the waited flush
// promises a value survives. Most changes are only handed over, so kills also land on writes in
// flight and on states replaced in the queue. The session writes what it is about to set before
// setting it, so a restart may also find a value set after the last committed line, never one
// from before it. Rounds: $TS_CRASH_ROUNDS (default 50); seed: $TS_CRASH_SEED.
#include "app/autoplay_bot.h"
#include "gameplay/sound_manager.h"
#include "platform/headless/headless_game.h"
#include "platform/store/store_format.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "services/persisted_keys.h"
#include "support/temp_dir.h"
#include "content/statics.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ts::test {
namespace {

constexpr const char* kLanguages[] = {"EN", "DE", "FR", "JP", "RU"};
constexpr int kSounds[] = {0, 1, -1};
constexpr int kOwnWorlds[] = {2, 3};   // the bot plays world 1; these two advance by hand
constexpr int kFramesPerChange = 6;
constexpr int kChangesPerCommit = 3;   // the others are handed over to the writer without waiting

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// One "K key=value ..." line, written whole with one write(2) so a kill never leaves half of it.
void Emit(int fd, char kind, const std::map<std::string, std::string>& values) {
    std::string line(1, kind);
    for (const auto& [k, v] : values) line += fmt::format(" {}={}", k, v);
    line += '\n';
    [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
}

std::map<std::string, std::string> Snapshot(KeyValueStore& prefs) {
    std::map<std::string, std::string> s;
    s["coins"] = std::to_string(prefs.GetInt(keys::kCoins.name, keys::kCoins.missing));
    s["plays"] = std::to_string(prefs.GetInt(keys::kPlayTimes.name, keys::kPlayTimes.missing));
    s["best"] = std::to_string(prefs.GetInt(keys::kHighScore.name, keys::kHighScore.missing));
    s["total"] = std::to_string(prefs.GetInt(keys::kTotalLevel.name, keys::kTotalLevel.missing));
    s["lang"] = prefs.GetString(keys::kGameLanguage.name, "-");
    s["sound"] = std::to_string(prefs.GetInt(keys::kSound.name, keys::kSound.missing));
    for (int w = 1; w <= 3; ++w) {
        const WorldRecord r = GlobalHelper::LoadWorldRecord(w);
        s[fmt::format("max{}", w)] = std::to_string(r.maxLevel);
        s[fmt::format("cur{}", w)] = std::to_string(r.currentLevel);
    }
    return s;
}

// The killed process: plays and changes things until the parent's SIGKILL.
[[noreturn]] void Session(const std::string& dir, int round, int fd) {
    ResetGameStatics();
    HeadlessOptions h;
    h.dataDirectory = dir;
    h.seed = static_cast<uint64_t>(round) + 1;
    HeadlessGame game(h);
    Engine& engine = game.engine();
    StartAttractMode(engine, 1, -1);
    game.Frames(3);   // the services have started: the level file was checked
    Emit(fd, 'B', Snapshot(game.prefs()));
    std::mt19937 rng(static_cast<uint32_t>(round) * 7919u + 1);
    for (int frame = 0, change = 0; frame < 60 * 60 * 10; ++frame) {
        game.Frame();
        if (frame % kFramesPerChange != 0) continue;
        ++change;
        const std::string lang = kLanguages[rng() % std::size(kLanguages)];
        const int sound = kSounds[rng() % std::size(kSounds)];
        Emit(fd, 'I', {{"lang", lang}, {"sound", std::to_string(sound)}});
        LocalizationService::SetLanguage(lang);
        if (SoundManager::Instance) SoundManager::Instance->SetSoundSetting(sound);
        else game.prefs().SetInt(keys::kSound.name, sound);
        GlobalHelper::AddCoins(1);
        const int w = kOwnWorlds[rng() % std::size(kOwnWorlds)];
        const WorldRecord r = GlobalHelper::LoadWorldRecord(w);
        const int next = std::min(r.maxLevel + 1, 100);
        GlobalHelper::SaveWorldRecord(w, next, next, 0, true);
        if (change % kChangesPerCommit != 0) game.prefs().Flush();
        else if (game.prefs().FlushNow()) Emit(fd, 'C', Snapshot(game.prefs()));
    }
    ::_exit(0);
}

struct Line {
    char kind;
    std::map<std::string, std::string> values;
};

std::vector<Line> ReadLog(const std::string& path) {
    std::vector<Line> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        if (text.empty()) continue;
        Line line{text[0], {}};
        std::istringstream words(text.substr(1));
        for (std::string word; words >> word;)
            if (const size_t eq = word.find('='); eq != std::string::npos) line.values[word.substr(0, eq)] = word.substr(eq + 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

bool LogHasBoot(const std::string& path) {
    std::ifstream in(path);
    return in.peek() == 'B';
}

long Num(const std::map<std::string, std::string>& m, const std::string& key) { return std::atol(m.at(key).c_str()); }

// What a restart may find: the committed values, or (for settings) one set after them.
struct Promise {
    std::map<std::string, std::string> committed;
    std::set<std::string> langs, sounds;
};

std::string Broken(const Promise& p, const std::map<std::string, std::string>& boot) {
    if (p.committed.empty()) return {};
    for (const char* counter : {"coins", "plays", "best", "total", "max1", "max2", "max3", "cur2", "cur3"})
        if (Num(boot, counter) < Num(p.committed, counter))
            return fmt::format("{} went back from {} to {}", counter, p.committed.at(counter), boot.at(counter));
    if (!p.langs.count(boot.at("lang"))) return fmt::format("language {} was never set after the commit", boot.at("lang"));
    if (!p.sounds.count(boot.at("sound"))) return fmt::format("sound {} was never set after the commit", boot.at("sound"));
    return {};
}

// The store file or its previous copy decodes, and no damaged file was ever set aside.
std::string StoreProblem(const std::string& dir, bool committedOnce) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt") != std::string::npos)
            return "a damaged file was set aside: " + e.path().filename().string();
    auto disk = MakeDiskFileSystem();
    const std::string store = dir + "/" + std::string(kStoreFileName);
    for (const std::string& path : {store, store + ".bak"})
        if (const auto bytes = disk->ReadAll(path); bytes && DecodeStore(*bytes)) return {};
    return committedOnce ? "neither the store nor its previous copy decodes" : "";
}

TEST(CrashSession, KilledAtRandomAndRestartedNothingCommittedIsLost) {
    const int rounds = EnvInt("TS_CRASH_ROUNDS", 50);
    const auto seed = static_cast<uint32_t>(EnvInt("TS_CRASH_SEED", static_cast<int>(std::random_device{}() & 0x7fffffff)));
    std::mt19937 rng(seed);
    TempDir temp;
    const std::string dir = temp.path() + "/data", logPath = temp.path() + "/session.log";
    Promise promise;
    int checked = 0, failures = 0, commits = 0, bootMicros = 100000;
    for (int round = 0; round < rounds; ++round) {
        std::filesystem::remove(logPath);
        const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) Session(dir, round, fd);
        ::close(fd);
        // One kill in four lands during the start (the check of the level file, the first
        // saves); the rest while the session plays and saves, up to ~15 changes in.
        const bool duringStart = round > 0 && rng() % 4 == 0;
        const auto started = std::chrono::steady_clock::now();
        if (duringStart) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, bootMicros)(rng)));
        } else {
            while (!LogHasBoot(logPath) && std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            bootMicros = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - started).count());
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(rng)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the session ended before the kill";

        for (const Line& line : ReadLog(logPath)) {
            if (line.kind == 'B') {
                ++checked;
                if (const std::string why = Broken(promise, line.values); !why.empty()) {
                    ++failures;
                    ADD_FAILURE() << "round " << round << " (seed " << seed << "): " << why;
                }
            } else if (line.kind == 'I') {
                promise.langs.insert(line.values.at("lang"));
                promise.sounds.insert(line.values.at("sound"));
            } else if (line.kind == 'C') {
                ++commits;
                promise.committed = line.values;
                promise.langs = {line.values.at("lang")};
                promise.sounds = {line.values.at("sound")};
            }
        }
        if (const std::string why = StoreProblem(dir, !promise.committed.empty()); !why.empty()) {
            ++failures;
            ADD_FAILURE() << "round " << round << " (seed " << seed << "): " << why;
        }
    }
    std::printf("crash: %d kills, %d restarts checked, %d commits, %d failures (seed %u)\n", rounds, checked, commits,
                failures, seed);
    EXPECT_GT(commits, 0);
    EXPECT_GT(checked, rounds / 2);
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace ts::test
