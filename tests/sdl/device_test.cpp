// The desktop device: the language from the environment, the clipboard and the screensaver.
#include "support/window/display_fixture.h"
#include "platform/sdl/sdl_device.h"

namespace ts::test {
namespace {

// The variables are tried in the order all, messages, lang. Null and empty both count as unset,
// and C or POSIX names no language: C, POSIX, ja_JP.UTF-8 yields ja_JP.UTF-8, while C.UTF-8 alone
// falls back to en.
TEST(SystemLanguage, FirstNamedLanguageOfTheLocaleVariables) {
    const struct { const char* all; const char* messages; const char* lang; const char* want; } cases[] = {
        {"ko_KR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "ko_KR.UTF-8"},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"},
        {"", "", "zh_CN.UTF-8", "zh_CN.UTF-8"},
        {"C", "POSIX", "ja_JP.UTF-8", "ja_JP.UTF-8"},
        {"C.UTF-8", nullptr, nullptr, "en"},
        {nullptr, nullptr, nullptr, "en"},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageFromEnvironment(c.all, c.messages, c.lang), c.want);
}

class DesktopDevice : public DisplayTest {};

TEST_F(DesktopDevice, ClipboardKeepsWhatWasCopied) {
    Open();
    // The dash and the Japanese text take several bytes each in UTF-8, so this also checks that
    // non-ASCII text survives the round trip.
    runtime().device().SetClipboard("room 4711 — 参加");
    EXPECT_EQ(runtime().device().Clipboard(), "room 4711 — 参加");
}

TEST_F(DesktopDevice, ANeverSleepingScreenHoldsOffTheScreensaver) {
    Open();
    // Here -1 means never sleep, which turns the screensaver off.
    runtime().device().SetScreenSleepTimeout(-1);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    runtime().device().SetScreenSleepTimeout(300);   // the desktop's own timeout decides again
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

}  // namespace
}  // namespace ts::test
