// Leaderboards.txt on hostile bytes: every board it holds survives a save and a reload with its
// best value, and a new report is kept.
#include "check.h"
#include "memory_files.h"
#include "platform/engine/log.h"
#include "platform/gameservices/local_leaderboards.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace ts;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetLevel(LogLevel::Off);
    return 0;
}

// The input is planted as the stored file before the first load; ids are then cut from the same
// text, so the check does not depend on the store listing its boards.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::MemoryFiles files;
    files.files[std::string("d/") + LocalLeaderboards::kFileName] = std::string(text);
    LocalLeaderboards boards(files, "d");
    std::vector<std::string> ids;
    // A last line without a newline ends at the text's size, and start then passes it and ends the
    // loop. Lines without a tab, or with nothing before it, give no id.
    for (size_t start = 0; start < text.size() && ids.size() < 256;) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (const size_t tab = line.find('\t'); tab != std::string_view::npos && tab > 0) ids.emplace_back(line.substr(0, tab));
        start = end + 1;
    }
    boards.ReportScore("fuzz-probe", 12345);
    // At least, not equal: the input may already hold this board with a higher score.
    TS_FUZZ_CHECK(boards.Best("fuzz-probe").value_or(0) >= 12345, "a new report was not kept");
    LocalLeaderboards reloaded(files, "d");
    // An id that neither store knows compares equal as well, so lines the loader rejects pass.
    for (const std::string& id : ids)
        TS_FUZZ_CHECK(reloaded.Best(id) == boards.Best(id), "a board changed across a save and a reload");
    TS_FUZZ_CHECK(reloaded.Best("fuzz-probe") == boards.Best("fuzz-probe"), "the new report did not survive a reload");
    return 0;
}
