#pragma once
// The system language as the desktop and the headless runs see it: the locale variables.
#include <string>

namespace ts {

// The first of LC_ALL, LC_MESSAGES and LANG that names a language; "en" when none does.
std::string LanguageFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang);
std::string SystemLanguageFromEnvironment();   // the same, read from this process's environment

}  // namespace ts
