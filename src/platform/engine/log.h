#pragma once
// The one log of the game. Quiet by default: only warnings and errors reach stderr, and tests
// can capture every line to assert on what a player's data problem reported.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace ts {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view line);   // one line, no trailing newline
    static void SetLevel(LogLevel level);                        // lines below it are dropped
    static LogLevel Level();
    static void SetSink(Sink sink);                              // empty sink: stderr
    static void Reset();                                         // level Warning, stderr sink

    template <class... A> static void Debug(fmt::format_string<A...> f, A&&... a) { Emit(LogLevel::Debug, f, std::forward<A>(a)...); }
    template <class... A> static void Info(fmt::format_string<A...> f, A&&... a) { Emit(LogLevel::Info, f, std::forward<A>(a)...); }
    template <class... A> static void Warn(fmt::format_string<A...> f, A&&... a) { Emit(LogLevel::Warning, f, std::forward<A>(a)...); }
    template <class... A> static void Error(fmt::format_string<A...> f, A&&... a) { Emit(LogLevel::Error, f, std::forward<A>(a)...); }

private:
    template <class... A> static void Emit(LogLevel l, fmt::format_string<A...> f, A&&... a) {
        if (l >= Level()) Write(l, fmt::format(f, std::forward<A>(a)...));
    }
};

}  // namespace ts
