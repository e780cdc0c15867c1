// The system language from the locale variables, shared by the window and headless backends.
#include "platform/device/system_language.h"

#include <cstdlib>

namespace ts {

std::string LanguageFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* v : {lcAll, lcMessages, lang}) {
        if (!v || !*v) continue;
        const std::string s(v);
        if (s == "C" || s == "POSIX" || s.starts_with("C.")) continue;   // no language, just bytes
        return s;
    }
    return "en";
}

std::string SystemLanguageFromEnvironment() {
    return LanguageFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace ts
