// tapsphere-tool: the game's numbers from the command line, one answer per line, so scripts
// and the room service's developers can check hashes, layouts and saves against the game.
#include "app/replay_runner.h"
#include "gameplay/level_layout.h"
#include "gameplay/replay_format.h"
#include "platform/files/file_system.h"
#include "platform/store/key_value_store.h"
#include "platform/store/store_format.h"
#include "build_settings/build_settings.h"
#include "checksums/hashing.h"
#include "services/level_data.h"
#include "checksums/md5_hex.h"
#include "services/persisted_keys.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"
#include "twoplayer/wire/wire_keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Args = std::vector<std::string_view>;

constexpr std::string_view kUsage =
    "usage: tapsphere-tool md5 TEXT | xxh32 [--seed N] TEXT | hash TEXT | checkdigits TEXT | "
    "pick MIN MAX COUNT KEY | packid | layout WORLD LEVEL | records [--data-dir D] | prefs [--data-dir D] | "
    "peercode [--secret-file F] TEXT | request [--secret-file F] MODE ADDR PORT BODY [--nonce N] | parse-reply TEXT | "
    "replay info FILE | replay verify FILE";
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

enum Outcome { kDone = 0, kFailed = 1, kBadUsage = 2 };   // the exit codes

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

// The data could not be read (kFailed), with why on stderr.
Outcome Unreadable(std::string_view why) {
    fmt::print(stderr, "tapsphere-tool: {}\n", why);
    return kFailed;
}

Outcome Md5(Args& a) {
    if (a.size() != 1) return kBadUsage;
    Line(ts::Md5Hex(a[0]));
    return kDone;
}

Outcome Xxh32(Args& a) {
    std::optional<std::string_view> seedText;
    if (!TakeFlag(a, "--seed", seedText) || a.size() != 1) return kBadUsage;
    const auto seed = seedText ? ParseNumber<uint32_t>(*seedText) : std::optional<uint32_t>(0);
    if (!seed) return kBadUsage;
    Line(fmt::format("{}", ts::XxHash32(*seed).Hash(a[0])));
    return kDone;
}

Outcome Hash(Args& a) {
    if (a.size() != 1) return kBadUsage;
    Line(fmt::format("{}", ts::HashText(a[0])));
    return kDone;
}

Outcome CheckDigits(Args& a) {
    if (a.size() != 1) return kBadUsage;
    Line(ts::CheckDigits(a[0]));
    return kDone;
}

// The draw holds COUNT answers and, for small ranges, the whole range: both are bounded so a
// typo is refused instead of exhausting memory. A range whose size does not fit an int is one
// the game never draws from.
Outcome Pick(Args& a) {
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
    return kDone;
}

Outcome PackId(Args& a) {
    if (!a.empty()) return kBadUsage;
    Line(ts::DefaultBuildSettings().packId);
    return kDone;
}

Outcome LayoutCommand(Args& a) {
    if (a.size() != 2) return kBadUsage;
    const auto world = ParseNumber<int>(a[0]), level = ParseNumber<int>(a[1]);
    if (!world || !level || *world < 0 || *level < 1 || *level > kMaxToolLevel) return kBadUsage;
    const std::string description = ts::LevelDescription(*world, *level, ts::DefaultBuildSettings().packId);
    const ts::Layout layout = ts::LayoutFor(*world, *level);
    Line(description);
    Line(fmt::format("{}", layout.cellCount));
    for (int i : ts::StartingWalls(description, layout)) Line(fmt::format("{}", i));
    return kDone;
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
Outcome Records(Args& a) {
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
    return kDone;
}

// The store as the game would load it (the file, else its previous good copy), decoded here
// rather than through KeyValueStore::Load, which sets damaged files aside.
Outcome Prefs(Args& a) {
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
    return kDone;
}

// The wire keys of this run: --secret-file replaces the build's secret. The secret itself is
// never printed, not even in an error.
std::optional<ts::WireKeys> TakeWireKeys(Args& a, bool& usageError) {
    std::optional<std::string_view> file;
    usageError = !TakeFlag(a, "--secret-file", file);
    if (usageError) return std::nullopt;
    std::string error;
    auto keys = ts::LoadWireKeys(ts::DefaultBuildSettings(), file ? std::string(*file) : std::string(), error);
    if (!keys) std::fprintf(stderr, "tapsphere-tool: %s\n", error.c_str());
    return keys;
}

Outcome PeerCode(Args& a) {
    bool usage = false;
    const auto keys = TakeWireKeys(a, usage);
    if (usage || (keys && a.size() != 1)) return kBadUsage;
    if (!keys) return kFailed;
    Line(ts::PeerCheckCode(*keys, a[0]));
    return kDone;
}

Outcome Request(Args& a) {
    bool usage = false;
    const auto keys = TakeWireKeys(a, usage);
    std::optional<std::string_view> nonceText;
    if (usage || !TakeFlag(a, "--nonce", nonceText) || a.size() != 4) return kBadUsage;
    if (!keys) return kFailed;
    const auto mode = ParseNumber<int>(a[0]), port = ParseNumber<int>(a[2]);
    std::optional<int> nonce;
    if (nonceText) {
        nonce = ParseNumber<int>(*nonceText);
    } else {
        std::random_device device;
        nonce = std::uniform_int_distribution<int>(ts::kMinNonce, ts::kMaxNonce)(device);
    }
    if (!mode || !port || !nonce) return kBadUsage;
    const auto datagram = ts::BuildServiceRequest(*keys, {*mode, a[1], *port, a[3]}, *nonce);
    if (!datagram) return kBadUsage;   // nonce outside 100..998 or too long for one datagram
    Line(*datagram);
    return kDone;
}

void PrintMatchFound(const ts::MatchFound& m) {
    Line(fmt::format("host {}", m.hostIndex));
    Line(fmt::format("me {}", m.myIndex));
    Line(fmt::format("seed {}", m.seed));
    for (const ts::Endpoint& peer : m.peers) Line(fmt::format("peer {}", ts::FormatEndpointText(peer)));
}

// Code on the first line, then one field per line; a body the client would reject exits 1.
Outcome ParseReply(Args& a) {
    if (a.size() != 1) return kBadUsage;
    const auto reply = ts::SplitServiceReply(a[0]);
    if (!reply) {
        std::fprintf(stderr, "tapsphere-tool: a reply has at least three characters\n");
        return kFailed;
    }
    namespace code = ts::reply_code;
    Line(fmt::format("code {}", reply->code));
    bool ok = true;
    if (reply->code == code::kMatchFound || reply->code == code::kMatchFoundDirect) {
        const auto match = ts::ParseMatchFound(reply->body);
        if (match) PrintMatchFound(*match);
        ok = match.has_value();
    } else if (reply->code == code::kRoomCreated) {
        const auto room = ts::ParseRoomCreated(reply->body);
        if (room) {
            Line(fmt::format("room {}", room->roomId));
            Line(fmt::format("owner {}", ts::FormatEndpointText(room->owner)));
        }
        ok = room.has_value();
    } else if (reply->code == code::kRoomFound || reply->code == code::kGreetPeer) {
        const auto endpoint = ts::ParseEndpointReply(reply->body);
        if (endpoint) Line(fmt::format("endpoint {}", ts::FormatEndpointText(*endpoint)));
        ok = endpoint.has_value();
    } else if (!reply->body.empty()) {
        Line(fmt::format("body {}", reply->body));
    }
    if (!ok) std::fprintf(stderr, "tapsphere-tool: malformed %.3s body\n", reply->code.data());
    return ok ? kDone : kFailed;
}

// info: the header, one field per line; verify: the attempt run again headless.
Outcome ReplayCommand(Args& a) {
    if (a.size() != 2 || (a[0] != "info" && a[0] != "verify")) return kBadUsage;
    std::string why;
    const auto replay = ts::LoadReplayFile(std::string(a[1]), why);
    if (!replay) return Unreadable(why);
    if (a[0] == "info") {
        fmt::print("{}", ts::ReplayHeaderText(*replay));
        return kDone;
    }
    const ts::ReplayCheck check = ts::RunReplayHeadless(*replay);
    Line(ts::VerifyLine(*replay, check));
    return check.Agrees(*replay) ? kDone : kFailed;
}

struct Command {
    std::string_view name;
    Outcome (*run)(Args&);   // kBadUsage prints the usage
};

constexpr Command kCommands[] = {
    {"md5", Md5},       {"xxh32", Xxh32},   {"hash", Hash},          {"checkdigits", CheckDigits},
    {"pick", Pick},     {"packid", PackId}, {"layout", LayoutCommand}, {"records", Records},
    {"prefs", Prefs},   {"peercode", PeerCode}, {"request", Request}, {"parse-reply", ParseReply},
    {"replay", ReplayCommand},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        Args args(argv + 2, argv + argc);
        for (const Command& command : kCommands) {
            if (command.name == argv[1]) {
                const Outcome outcome = command.run(args);
                if (outcome != kBadUsage) return outcome;
                break;
            }
        }
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
    return 2;
}
