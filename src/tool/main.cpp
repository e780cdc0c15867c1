// tapsphere-tool: the game's numbers from the command line, one answer per line, so scripts
// and the room service's developers can check hashes, layouts and saves against the game.
#include "gameplay/level_layout.h"
#include "platform/files/file_system.h"
#include "platform/store/key_value_store.h"
#include "platform/store/store_format.h"
#include "services/build_settings.h"
#include "services/hashing.h"
#include "services/level_data.h"
#include "services/md5_hex.h"
#include "services/persisted_keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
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
constexpr int kMaxPickCount = 1 << 20;  // answers of one pick: a few megabytes of lines at most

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

// Exit codes: 0 answered, 1 the data could not be read, 2 bad usage (the usage line follows).
constexpr int kAnswered = 0, kUnreadable = 1, kBadUsage = 2;

int Unreadable(std::string_view why) {
    fmt::print(stderr, "tapsphere-tool: {}\n", why);
    return kUnreadable;
}

int Md5(Args& a) {
    if (a.size() != 1) return kBadUsage;
    Line(ts::Md5Hex(a[0]));
    return kAnswered;
}

int Xxh32(Args& a) {
    std::optional<std::string_view> seedText;
    if (!TakeFlag(a, "--seed", seedText) || a.size() != 1) return kBadUsage;
    const auto seed = seedText ? ParseNumber<uint32_t>(*seedText) : std::optional<uint32_t>(0);
    if (!seed) return kBadUsage;
    Line(fmt::format("{}", ts::XxHash32(*seed).Hash(a[0])));
    return kAnswered;
}

int Hash(Args& a) {
    if (a.size() != 1) return kBadUsage;
    Line(fmt::format("{}", ts::HashText(a[0])));
    return kAnswered;
}

int CheckDigits(Args& a) {
    if (a.size() != 1) return kBadUsage;
    Line(ts::CheckDigits(a[0]));
    return kAnswered;
}

// The draw holds COUNT answers and, for small ranges, the whole range: both are bounded so a
// typo is refused instead of exhausting memory. A range whose size does not fit an int is one
// the game never draws from.
int Pick(Args& a) {
    if (a.size() != 4) return kBadUsage;
    const auto min = ParseNumber<int>(a[0]), max = ParseNumber<int>(a[1]), count = ParseNumber<int>(a[2]);
    if (!min || !max || !count) return kBadUsage;
    const int64_t span = int64_t{*max} - *min + 1;
    if (*min > *max || *count <= 0 || *count > span || *count > kMaxPickCount ||
        span > std::numeric_limits<int>::max()) {
        fmt::print(stderr, "tapsphere-tool: pick needs MIN <= MAX, a range of at most {} values and 1 <= COUNT <= "
                           "min(range, {})\n", std::numeric_limits<int>::max(), kMaxPickCount);
        return kBadUsage;
    }
    for (int v : ts::PickDistinctHashed(*min, *max, *count, a[3])) Line(fmt::format("{}", v));
    return kAnswered;
}

int PackId(Args& a) {
    if (!a.empty()) return kBadUsage;
    Line(ts::DefaultBuildSettings().packId);
    return kAnswered;
}

int LayoutCommand(Args& a) {
    if (a.size() != 2) return kBadUsage;
    const auto world = ParseNumber<int>(a[0]), level = ParseNumber<int>(a[1]);
    if (!world || !level || *world < 0 || *level < 1 || *level > kMaxToolLevel) return kBadUsage;
    const std::string description = ts::LevelDescription(*world, *level, ts::DefaultBuildSettings().packId);
    const ts::Layout layout = ts::LayoutFor(*world, *level);
    Line(description);
    Line(fmt::format("{}", layout.cellCount));
    for (int i : ts::WallIndices(description, layout)) Line(fmt::format("{}", i));
    return kAnswered;
}

std::optional<std::string> DataDirectory(Args& a) {
    std::optional<std::string_view> dir;
    if (!TakeFlag(a, "--data-dir", dir) || !a.empty()) return std::nullopt;
    return ts::ResolveDataDirectory(dir ? std::string(*dir) : std::string());
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// Read commands only read: nothing here renames, repairs or creates a file, so looking at a
// damaged save never changes what a later start of the game finds.
int Records(Args& a) {
    const auto dir = DataDirectory(a);
    if (!dir) return kBadUsage;
    if (!IsDirectory(*dir)) return Unreadable(fmt::format("no data directory {}", *dir));
    auto files = ts::MakeDiskFileSystem();
    ts::KeyValueStore store(*files, *dir + "/" + std::string(ts::kStoreFileName));   // not loaded: records need no keys
    ts::LevelDataStore levels(*files, store, *dir, ts::DefaultBuildSettings().packId, ts::GameHashing());
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(levels.LevelDataPath(), ec);
    const uintmax_t slots = ec ? 0 : (size + ts::LevelDataStore::kSlotSize - 1) / ts::LevelDataStore::kSlotSize;
    const int worlds = static_cast<int>(std::min<uintmax_t>(slots, ts::LevelDataStore::kMaxWorlds));
    for (int w = 0; w < worlds; ++w) {
        const ts::WorldRecord r = levels.LoadWorldRecord(w);
        Line(fmt::format("{}: {},{},{}", w, r.currentLevel, r.maxLevel, r.frontierAttempts));
    }
    return kAnswered;
}

// The store as the game would load it (the file, else its previous good copy), decoded here
// rather than through KeyValueStore::Load, which sets damaged files aside.
int Prefs(Args& a) {
    const auto dir = DataDirectory(a);
    if (!dir) return kBadUsage;
    if (!IsDirectory(*dir)) return Unreadable(fmt::format("no data directory {}", *dir));
    auto files = ts::MakeDiskFileSystem();
    const std::string path = *dir + "/" + std::string(ts::kStoreFileName);
    std::optional<ts::StoreValues> values;
    bool any = false;
    for (const std::string& candidate : {path, path + ".bak"}) {
        if (!files->Exists(candidate)) continue;
        any = true;
        if (const auto bytes = files->ReadAll(candidate)) values = ts::DecodeStore(*bytes);
        if (values) break;
        fmt::print(stderr, "tapsphere-tool: {} is damaged or unreadable\n", candidate);
    }
    if (!values && any) return Unreadable(fmt::format("no good copy of {}", path));
    if (values)
        for (const auto& [key, value] : *values) Line(fmt::format("{}={}", key, ts::FormatStoreValue(value)));
    return kAnswered;
}

struct Command {
    std::string_view name;
    int (*run)(Args&);   // an exit code; kBadUsage prints the usage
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
                const int code = command.run(args);
                if (code != kBadUsage) return code;
                break;
            }
        }
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
    return 2;
}
