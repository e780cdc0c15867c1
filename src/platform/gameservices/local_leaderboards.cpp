// The desktop's leaderboards: the best value of each board, kept in a file.
#include "platform/gameservices/local_leaderboards.h"

#include "platform/engine/log.h"
#include "platform/files/file_system.h"
#include "platform/files/save_writer.h"

#include <fmt/format.h>

#include <charconv>
#include <string_view>

namespace ts {

// Keeps the best value of each board in a map, filled from a text file at construction and written
// back whole when ReportScore raises a value. Scores and cloud values live in separate files of
// the same directory and share the writer, if there is one.
LocalLeaderboards::LocalLeaderboards(FileSystem& files, const std::string& dataDirectory, SaveWriter* writer)
    : files_(files), writer_(writer), path_(dataDirectory + "/" + kFileName),
      cloud_(files, dataDirectory, writer) {
    Load();
}

void LocalLeaderboards::Load() {
    const auto text = files_.ReadAll(path_);
    if (!text) return;
    std::string_view rest(*text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line without a newline is still read: end is npos, line takes all that is left,
        // and rest becomes empty to end the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0) continue;   // not a board line: skipped
        int64_t value = 0;
        const std::string_view digits = line.substr(tab + 1);
        const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The number must fill the rest of the line: "12x" stops at the x and is skipped, as is a
        // value too large for int64_t.
        if (ec != std::errc() || p != digits.data() + digits.size()) continue;
        best_[std::string(line.substr(0, tab))] = value;
    }
}

bool LocalLeaderboards::Save() {
    std::string text;
    for (const auto& [id, value] : best_) text += fmt::format("{}\t{}\n", id, value);
    if (writer_) {   // its own chain: a failing board never holds up the store
        writer_->SubmitState(path_, path_, [path = path_, text = std::move(text)](FileSystem& files, std::string& failed) {
            return ReplaceFile(files, path, text, failed);
        });
        // True here means handed over, not written.
        return true;
    }
    std::string failed;
    const bool ok = ReplaceFile(files_, path_, text, failed);
    if (!ok) Log::Warn("leaderboards: could not save {}: {} failed", path_, failed);
    return ok;
}

void LocalLeaderboards::ReportScore(const std::string& leaderboardId, int64_t value) {
    // A tab or newline would break the line format: id "a\tb" with value 5 would read back as
    // board "a" with "b\t5" for digits, and be skipped.
    if (leaderboardId.empty() || leaderboardId.find_first_of("\t\n") != std::string::npos) return;
    auto it = best_.find(leaderboardId);
    // An equal value causes no write; a board without an entry takes any value, negative ones
    // included.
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
