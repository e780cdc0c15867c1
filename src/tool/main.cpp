// tapsphere-tool: the game's numbers from the command line, one answer per line, so scripts
// and the room service's developers can check hashes, layouts and saves against the game.
#include "gameplay/level_layout.h"
#include "platform/files/file_system.h"
#include "platform/store/key_value_store.h"
#include "services/build_settings.h"
#include "services/hashing.h"
#include "services/level_data.h"
#include "services/md5_hex.h"
#include "services/persisted_keys.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Args = std::vector<std::string_view>;

constexpr std::string_view kUsage =
    "usage: tapsphere-tool md5 TEXT | xxh32 [--seed N] TEXT | hash TEXT | checkdigits TEXT | "
    "pick MIN MAX COUNT KEY | packid | layout WORLD LEVEL | records [--data-dir D] | prefs [--data-dir D]";
constexpr int kMaxToolLevel = 100000;   // keeps a mistyped level from building millions of cells

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void Line(std::string_view text) { fmt::print("{}\n", text); }

// Takes "--name VALUE" out of args; false when the flag is there without a value.
bool TakeFlag(Args& args, std::string_view name, std::optional<std::string_view>& value) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        if (i + 1 >= args.size()) return false;
        value = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        return true;
    }
    return true;
}

bool Md5(Args& a) {
    if (a.size() != 1) return false;
    Line(ts::Md5Hex(a[0]));
    return true;
}

bool Xxh32(Args& a) {
    std::optional<std::string_view> seedText;
    if (!TakeFlag(a, "--seed", seedText) || a.size() != 1) return false;
    const auto seed = seedText ? ParseNumber<uint32_t>(*seedText) : std::optional<uint32_t>(0);
    if (!seed) return false;
    Line(fmt::format("{}", ts::XxHash32(*seed).Hash(a[0])));
    return true;
}

bool Hash(Args& a) {
    if (a.size() != 1) return false;
    Line(fmt::format("{}", ts::HashText(a[0])));
    return true;
}

bool CheckDigits(Args& a) {
    if (a.size() != 1) return false;
    Line(ts::CheckDigits(a[0]));
    return true;
}

bool Pick(Args& a) {
    if (a.size() != 4) return false;
    const auto min = ParseNumber<int>(a[0]), max = ParseNumber<int>(a[1]), count = ParseNumber<int>(a[2]);
    if (!min || !max || !count) return false;
    for (int v : ts::PickDistinctHashed(*min, *max, *count, a[3])) Line(fmt::format("{}", v));
    return true;
}

bool PackId(Args& a) {
    if (!a.empty()) return false;
    Line(ts::DefaultBuildSettings().packId);
    return true;
}

bool LayoutCommand(Args& a) {
    if (a.size() != 2) return false;
    const auto world = ParseNumber<int>(a[0]), level = ParseNumber<int>(a[1]);
    if (!world || !level || *world < 0 || *level < 1 || *level > kMaxToolLevel) return false;
    const std::string description = ts::LevelDescription(*world, *level, ts::DefaultBuildSettings().packId);
    const ts::Layout layout = ts::LayoutFor(*world, *level);
    Line(description);
    Line(fmt::format("{}", layout.cellCount));
    for (int i : ts::WallIndices(description, layout)) Line(fmt::format("{}", i));
    return true;
}

std::optional<std::string> DataDirectory(Args& a) {
    std::optional<std::string_view> dir;
    if (!TakeFlag(a, "--data-dir", dir) || !a.empty()) return std::nullopt;
    return ts::ResolveDataDirectory(dir ? std::string(*dir) : std::string());
}

bool Records(Args& a) {
    const auto dir = DataDirectory(a);
    if (!dir) return false;
    auto files = ts::MakeDiskFileSystem();
    ts::KeyValueStore store(*files, *dir + "/" + std::string(ts::kStoreFileName));   // not loaded: records need no keys
    ts::LevelDataStore levels(*files, store, *dir, ts::DefaultBuildSettings().packId, ts::GameHashing());
    const auto text = files->ReadAll(levels.LevelDataPath());
    const size_t worlds = text ? (text->size() + ts::LevelDataStore::kSlotSize - 1) / ts::LevelDataStore::kSlotSize : 0;
    for (size_t w = 0; w < worlds && w < static_cast<size_t>(ts::LevelDataStore::kMaxWorlds); ++w) {
        const ts::WorldRecord r = levels.LoadWorldRecord(static_cast<int>(w));
        Line(fmt::format("{}: {},{},{}", w, r.currentLevel, r.maxLevel, r.frontierAttempts));
    }
    return true;
}

bool Prefs(Args& a) {
    const auto dir = DataDirectory(a);
    if (!dir) return false;
    auto files = ts::MakeDiskFileSystem();
    ts::KeyValueStore store(*files, *dir + "/" + std::string(ts::kStoreFileName));
    store.Load();
    for (const auto& [key, value] : store.Entries()) Line(fmt::format("{}={}", key, value));
    return true;
}

struct Command {
    std::string_view name;
    bool (*run)(Args&);   // false: bad usage
};

constexpr Command kCommands[] = {
    {"md5", Md5},       {"xxh32", Xxh32},   {"hash", Hash},          {"checkdigits", CheckDigits},
    {"pick", Pick},     {"packid", PackId}, {"layout", LayoutCommand}, {"records", Records},
    {"prefs", Prefs},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        Args args(argv + 2, argv + argc);
        for (const Command& command : kCommands) {
            if (command.name == argv[1]) {
                if (command.run(args)) return 0;
                break;
            }
        }
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
    return 2;
}
