// The translation table on hostile text: languages are distinct and known, the fallback is one
// of them, a look-up is never empty for a key, and a text the fallback has is never "missing"
// in any language.
#include "check.h"
#include "platform/engine/log.h"
#include "platform/files/file_system.h"
#include "platform/store/key_value_store.h"
#include "services/localization.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace ts;

namespace {

// Keys the table may hold: the first field of every line that starts with '^'.
std::vector<std::string> CandidateKeys(std::string_view text) {
    std::vector<std::string> keys;
    for (size_t start = 0; start < text.size() && keys.size() < 64;) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (line.starts_with('^')) keys.emplace_back(line.substr(0, line.find('\t')));
        start = end + 1;
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetLevel(LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static std::unique_ptr<FileSystem> disk = MakeDiskFileSystem();
    KeyValueStore store(*disk, "/nonexistent-fuzz-dir/prefs.store");   // never flushed
    Localization loc(store);
    const bool loaded = loc.LoadTable(text, "fuzz");
    const auto& available = loc.AvailableLanguages();
    TS_FUZZ_CHECK(loaded == !available.empty(), "LoadTable's answer disagrees with the languages it found");
    TS_FUZZ_CHECK(std::set<int>(available.begin(), available.end()).size() == available.size(), "a language twice");
    for (int id : available) TS_FUZZ_CHECK(id >= 0 && id < kLanguageCount, "an unknown language id");
    if (!loaded) return 0;
    const int fallback = loc.FallbackLanguage();
    TS_FUZZ_CHECK(std::find(available.begin(), available.end(), fallback) != available.end(), "the fallback is not in the table");
    for (const std::string& key : CandidateKeys(text)) {
        const std::string missing = "Translation missing for " + key;   // a table text may read like it too
        const std::string inFallback = loc.LookupIn(fallback, key);
        const bool fallbackHasIt = inFallback != missing;
        for (int language = 0; language < kLanguageCount; ++language) {
            const std::string shown = loc.LookupIn(language, key);
            TS_FUZZ_CHECK(!shown.empty(), "a key looked up to nothing");
            // A language may show the missing message only when the table itself spells it out.
            if (fallbackHasIt && shown == missing && shown != inFallback)
                TS_FUZZ_CHECK(text.find(missing) != std::string_view::npos,
                              "a text the fallback has is missing in another language");
            TS_FUZZ_CHECK(ToUpperInvariant(shown).size() <= 2 * shown.size(), "letter case grew a text unboundedly");
        }
    }
    return 0;
}
