// The script parser on hostile text: an accepted script has finite, ordered times (a wait starts
// the count again), known actions, finite waits above 0, and written out again it parses to the
// same lines; a refused one names a line of it.
#include "app/script_runner.h"
#include "check.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

using namespace ts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = ScriptRunner::Parse(text, error);
    if (!script) {
        TS_FUZZ_CHECK(error.starts_with("line "), "a refusal without its line number");
        const size_t lines = 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r'));
        int number = 0;
        std::from_chars(error.data() + 5, error.data() + error.size(), number);
        TS_FUZZ_CHECK(number >= 1 && static_cast<size_t>(number) <= lines, "a refusal names a line the script does not have");
        return 0;
    }
    std::string written;
    double last = 0;
    for (const auto& line : script->Lines()) {
        TS_FUZZ_CHECK(std::isfinite(line.seconds) && line.seconds >= last, "a time that is not finite or goes back");
        last = line.seconds;
        if (line.point) TS_FUZZ_CHECK(std::isfinite(line.point->x) && std::isfinite(line.point->y), "a tap point that is not finite");
        if (line.action == "wait") {
            TS_FUZZ_CHECK(std::isfinite(line.limit) && line.limit > 0 && !line.name.empty(), "a wait without an event or a finite time");
            last = 0;   // the lines after it count from its end
        }
        if (line.action == "field") TS_FUZZ_CHECK(!line.name.empty(), "a field line without a field");
        written += fmt::format("{} {} {}\n", line.seconds, line.action, line.arg);
    }
    const auto again = ScriptRunner::Parse(written, error);
    TS_FUZZ_CHECK(again && again->Lines().size() == script->Lines().size(), "the written-out script does not parse the same");
    for (size_t i = 0; i < script->Lines().size(); ++i) {
        const auto& a = script->Lines()[i];
        const auto& b = again->Lines()[i];
        TS_FUZZ_CHECK(a.seconds == b.seconds && a.action == b.action && a.arg == b.arg, "a line changed on the round trip");
        TS_FUZZ_CHECK(a.name == b.name && a.text == b.text && a.limit == b.limit, "a field or wait changed on the round trip");
    }
    return 0;
}
