// The game's flags on hostile arguments (the input split at NUL bytes): accepted values are in
// their ranges, no flag is taken for another's value, a refusal is one line, and parsing is
// deterministic.
#include "app/app_options.h"
#include "check.h"
#include "services/global_game_helper.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace ts;

// The bytes become an argument list behind a fixed program name: "a", NUL, "b" gives {"tapsphere",
// "a", "b"}, and an empty input still gives one empty argument. The loop stops at 64 entries and
// the push after it adds one more, so the list holds at most 65.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"tapsphere"};
    std::string current;
    for (size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(current);
    // The pointers are taken only once args is complete, since a later push_back could move the
    // strings and leave them dangling.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::string error;
    const auto o = ParseAppOptions(static_cast<int>(argv.size()), argv.data(), error);
    // A refusal carries no options to check, so the input ends here once its reason is seen.
    if (!o) {
        TS_FUZZ_CHECK(!error.empty(), "a refusal without a reason");
        return 0;
    }
    TS_FUZZ_CHECK(o->world >= -1 && o->world <= GlobalGameHelper::WorldCount, "a world the game does not have");
    TS_FUZZ_CHECK(o->level == -1 || o->level >= 1, "a level below 1");
    TS_FUZZ_CHECK(o->attempts >= 1 && o->frames >= -1 && o->fps >= 0, "a count out of its range");
    TS_FUZZ_CHECK(o->windowWidth >= 64 && o->windowWidth <= 16384 && o->windowHeight >= 64 && o->windowHeight <= 16384,
                  "a window size out of its range");
    TS_FUZZ_CHECK(!(o->headless && !o->screenshot.empty()) && !(o->autoplay && !o->script.empty()),
                  "a pair of flags that cannot both be followed");
    // A flag given as the last word before another flag must not swallow that flag as its value.
    for (const std::string* value : {&o->dataDirectory, &o->screenshot, &o->language, &o->script, &o->secretFile, &o->rooms})
        TS_FUZZ_CHECK(!value->starts_with("--"), "a flag taken for a value");
    std::string again;
    // The same argv goes in again, so a first parse that altered the strings could show up here
    // too.
    const auto o2 = ParseAppOptions(static_cast<int>(argv.size()), argv.data(), again);
    TS_FUZZ_CHECK(o2 && o2->world == o->world && o2->seed == o->seed && o2->script == o->script, "parsing is not deterministic");
    return 0;
}
