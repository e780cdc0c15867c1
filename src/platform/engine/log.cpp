// The game's one log: quiet by default, captured by tests.
#include "platform/engine/log.h"

#include <cstdio>

namespace ts {
namespace {
// Drops log lines below the current level and hands the rest to the sink, or to stderr when none
// is set. Level and sink share one process-wide state.
struct LogState {
    LogLevel level = LogLevel::Warning;
    Log::Sink sink;
};
LogState& State() {
    // Built on first use, so a static initialiser elsewhere can log already.
    static LogState state;
    return state;
}
constexpr const char* kLevelNames[] = {"debug", "info", "warning", "error", "off"};
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    auto& s = State();
    if (level < s.level) return;
    if (s.sink) {
        s.sink(level, line);
        return;
    }
    // A string_view need not end in a null, hence the explicit length.
    std::fprintf(stderr, "tapsphere %s: %.*s\n", kLevelNames[static_cast<int>(level)],
                 static_cast<int>(line.size()), line.data());
}

void Log::SetLevel(LogLevel level) { State().level = level; }
LogLevel Log::Level() { return State().level; }
void Log::SetSink(Sink sink) { State().sink = std::move(sink); }
void Log::Reset() { State() = LogState{}; }

}  // namespace ts
