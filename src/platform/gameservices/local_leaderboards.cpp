#include "platform/gameservices/local_leaderboards.h"

#include "platform/engine/log.h"
#include "platform/files/file_system.h"

#include <fmt/format.h>

#include <charconv>
#include <string_view>

namespace ts {

LocalLeaderboards::LocalLeaderboards(FileSystem& files, const std::string& dataDirectory)
    : files_(files), dir_(dataDirectory), path_(dataDirectory + "/" + kFileName) {
    Load();
}

void LocalLeaderboards::Load() {
    const auto text = files_.ReadAll(path_);
    if (!text) return;
    std::string_view rest(*text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0) continue;   // not a board line: skipped
        int64_t value = 0;
        const std::string_view digits = line.substr(tab + 1);
        const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || p != digits.data() + digits.size()) continue;
        best_[std::string(line.substr(0, tab))] = value;
    }
}

bool LocalLeaderboards::Save() {
    std::string text;
    for (const auto& [id, value] : best_) text += fmt::format("{}\t{}\n", id, value);
    const std::string tmp = path_ + ".tmp";
    if (!files_.MakeDirs(dir_)) {
        Log::Warn("leaderboards: could not save {}: no folder", path_);
        return false;
    }
    const bool ok = files_.WriteAll(tmp, text) && files_.Sync(tmp) && files_.Rename(tmp, path_) && files_.SyncDir(dir_);
    if (!ok) {
        files_.Remove(tmp);   // a cut temp file only takes the space of the next try
        Log::Warn("leaderboards: could not save {}", path_);
    }
    return ok;
}

void LocalLeaderboards::ReportScore(const std::string& leaderboardId, int64_t value) {
    if (leaderboardId.empty() || leaderboardId.find_first_of("\t\n") != std::string::npos) return;
    auto it = best_.find(leaderboardId);
    if (it != best_.end() && it->second >= value) return;
    best_[leaderboardId] = value;
    Save();
}

std::optional<int64_t> LocalLeaderboards::Best(const std::string& leaderboardId) const {
    auto it = best_.find(leaderboardId);
    if (it == best_.end()) return std::nullopt;
    return it->second;
}

}  // namespace ts
