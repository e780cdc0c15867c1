// The translation service as the game reaches it, and the text elements that show its keys.
#include "support/services_fixture.h"

#include "content/statics.h"

#include <cstdlib>
#include <utility>

#include "platform/engine/log.h"
#include "services/localization_service.h"
#include "services/persisted_keys.h"

namespace ts::test {
namespace {

// Runs the translation service inside a booted game and checks which language it starts in, what
// it stores, and how labels follow it. Tests that choose the start language prepare the device,
// locale variables or preferences before Boot, because the choice is made there. Tests that look
// up texts mostly boot first and then swap in the small table, so the game's own texts cannot
// affect the result. The service and the elements share one instance, so a static SetLanguage call
// is enough to rewrite the labels.
class LocalizationComponentTest : public ServicesTest {
protected:
    // The service with a small table of our own instead of the game's.
    Localization& WithTable(const char* table) {
        // Loading replaces the table that Boot brought in. Setting EN afterwards gives the test a
        // known starting language, whatever the system language led to at boot.
        Localization& l = LocalizationService::Get();
        l.LoadTable(table, "test");
        l.SetLanguage(std::string_view("EN"));
        return l;
    }
    // The key goes into the label before LocalizedText is added, because the component takes its
    // key from the label's text at that moment. The letter style is set only after that, so
    // Refresh is needed to write the text again in the right case. The world owns the object, so
    // the reference ends with it.
    LocalizedText& Element(const char* key, LetterStyle style = LetterStyle::Unchanged) {
        Object& o = engine().world.Create(key);
        o.Add<RectTransform>();
        o.Add<Text>().SetText(key);
        auto& e = o.Add<LocalizedText>();
        e.letterStyle = style;
        e.Refresh();
        return e;
    }
    // Reads the label itself, not the service, so a test sees what the element really wrote.
    static std::string Shown(LocalizedText& e) { return e.object().Get<Text>()->GetText(); }

    // The ^english_only row stops after EN, so DE and KO have to fall back. A doubled backslash
    // puts the two characters \n into the table, and the lookup turns them into a line break.
    static constexpr const char* kTable =
        "Key\tEN\tDE\tKO\r\n"
        "^both\tPlay\tSpielen\t\xED\x94\x8C\xEB\xA0\x88\xEC\x9D\xB4\n"
        "^english_only\tOnly English\n"
        "^two_lines\tfirst\\nsecond\tzuerst\\nzweitens\n"
        "^hello\tHello {0}!\tHallo {0}!\n";
};

struct SystemCase { const char* system; const char* expected; };

TEST_F(LocalizationComponentTest, FirstStartFollowsTheSystemLanguage) {
    // Korean and Russian systems start in English even though KO is a supported language. For
    // Chinese the region decides: TW gives ZH_TW and CN gives ZH.
    const SystemCase cases[] = {{"ko_KR.UTF-8", "EN"}, {"ru_RU.UTF-8", "EN"}, {"de_DE.UTF-8", "DE"},
                                {"zh_TW.UTF-8", "ZH_TW"}, {"zh_CN.UTF-8", "ZH"}, {"C", "EN"}};
    for (const SystemCase& c : cases) {
        // Each row needs a fresh game and empty preferences, since the code stored by the row
        // before would win over the system language.
        ResetGameStatics();
        Install(StartGame());
        game().device().systemLanguage = c.system;
        prefs().DeleteAll();
        Boot();
        EXPECT_EQ(LanguageCode(LocalizationService::CurrentLanguage()), c.expected) << c.system;
        EXPECT_EQ(prefs().GetString(keys::kGameLanguage.name), c.expected) << c.system;
    }
}

// Without a window the system language comes from the locale variables all the same, so a
// headless first start follows the system.
TEST_F(LocalizationComponentTest, HeadlessFirstStartReadsTheLocaleVariables) {
    struct Case { const char* all; const char* messages; const char* lang; const char* expected; };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG. The last row sets all three, and only
    // the Japanese of LC_ALL counts.
    const Case cases[] = {{nullptr, nullptr, "ko_KR.UTF-8", "EN"}, {nullptr, nullptr, "de_DE.UTF-8", "DE"},
                          {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "FR"}, {"ja_JP.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "JP"}};
    for (const Case& c : cases) {
        for (auto [name, value] : {std::pair{"LC_ALL", c.all}, std::pair{"LC_MESSAGES", c.messages}, std::pair{"LANG", c.lang}}) {
            // A null value must remove the variable: one left from the environment or an earlier
            // row could outrank the one under test.
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
        ResetGameStatics();
        Install(StartGame());
        prefs().DeleteAll();
        Boot();
        EXPECT_EQ(LanguageCode(LocalizationService::CurrentLanguage()), c.expected) << c.lang;
        EXPECT_EQ(prefs().GetString(keys::kGameLanguage.name), c.expected) << c.lang;
    }
}

TEST_F(LocalizationComponentTest, StoredLanguageWinsOverTheSystem) {
    // A Korean system alone would give EN, so JP can only have come from the store.
    game().device().systemLanguage = "ko_KR.UTF-8";
    prefs().SetString(keys::kGameLanguage.name, "JP");
    Boot();
    EXPECT_EQ(LocalizationService::CurrentLanguage(), static_cast<int>(Language::JP));
    // Capturing starts after Boot, so the first line caught belongs to the unknown code.
    LogCapture log;
    LocalizationService::SetLanguage("XX");   // an unknown code from --lang: the default, with the error
    EXPECT_EQ(LocalizationService::CurrentLanguage(), kDefaultLanguage);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front(), "Language XX not recognized! Using default language.");
}

TEST_F(LocalizationComponentTest, LookupFallbacks) {
    Boot();
    Localization& l = WithTable(kTable);
    l.SetLanguage(std::string_view("DE"));
    struct Case { const char* key; const char* expected; };
    for (const Case& c : {Case{"^both", "Spielen"}, Case{"^english_only", "Only English"},
                          Case{"^nowhere", "Translation missing for ^nowhere"}, Case{"^two_lines", "zuerst\nzweitens"},
                          Case{"", ""}})
        EXPECT_EQ(LocalizationService::Lookup(c.key), c.expected) << c.key;
    EXPECT_EQ(LocalizationService::Lookup("^hello", {"Ana"}), "Hallo Ana!");
    // TextOr returns the caller's text where Lookup would return the missing message; a key that
    // has a translation ignores it.
    EXPECT_EQ(LocalizationService::TextOr("^nowhere", "fixed"), "fixed");
    EXPECT_EQ(LocalizationService::TextOr("^both", "fixed"), "Spielen");
}

TEST_F(LocalizationComponentTest, TextElementsFollowEveryLanguageChange) {
    Boot();
    WithTable(kTable);
    LocalizedText& play = Element("^both", LetterStyle::Upper);
    LocalizedText& lines = Element("^two_lines");
    LocalizedText& english = Element("^english_only", LetterStyle::Lower);
    EXPECT_EQ(Shown(play), "PLAY");
    EXPECT_EQ(Shown(lines), "first\nsecond");
    EXPECT_EQ(Shown(english), "only english");

    // No Refresh follows: the elements listen for the change themselves. The style is applied
    // after the lookup, so "Spielen" becomes "SPIELEN".
    LocalizationService::SetLanguage("DE");
    EXPECT_EQ(Shown(play), "SPIELEN");
    EXPECT_EQ(Shown(lines), "zuerst\nzweitens");
    EXPECT_EQ(Shown(english), "only english");

    // A destroyed element has left the listeners: the next change must not reach it.
    engine().world.Destroy(&play.object());
    game().Frame();
    LocalizationService::SetLanguage("EN");
    EXPECT_EQ(Shown(lines), "first\nsecond");
}

// What was written into the label while it was away (or the arguments changed meanwhile) gives
// way to the key's translation when it shows again.
TEST_F(LocalizationComponentTest, TextElementShowsItsKeyAgainWhenEnabled) {
    Boot();
    WithTable(kTable);
    LocalizedText& hello = Element("^hello");
    hello.args = {"Ana"};
    hello.Refresh();
    EXPECT_EQ(Shown(hello), "Hello Ana!");
    hello.object().SetActive(false);
    hello.args = {"Bo"};
    hello.object().Get<Text>()->SetText("stale");
    // Activation alone has to bring the text up to date, with the new arguments, as Refresh is not
    // called.
    hello.object().SetActive(true);
    EXPECT_EQ(Shown(hello), "Hello Bo!");
}

TEST_F(LocalizationComponentTest, TextElementWarnings) {
    Boot();
    WithTable(kTable);
    // Must come after WithTable, because loading a table with short rows logs a line of its own
    // and would spoil the count of two.
    LogCapture log;
    Object& bare = engine().world.Create("NoText");
    bare.Add<LocalizedText>();
    Object& plain = engine().world.Create("Plain");
    plain.Add<Text>().SetText("Play");
    plain.Add<LocalizedText>();
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "NoText: Text component was not found!");
    EXPECT_EQ(log.lines[1], "Plain: Translation key was not found! Found Play");
    EXPECT_EQ(plain.Get<Text>()->GetText(), "Translation missing for Play");   // still looked up as it is
}

TEST_F(LocalizationComponentTest, LanguageListRowsUseTheirOwnLanguageWithoutNotifying) {
    Boot();
    Localization& l = LocalizationService::Get();
    int notified = 0;
    // The listener captures a local by reference, so it has to be removed before the test returns.
    const auto handle = l.AddLanguageChangedListener([&](int) { ++notified; });
    const std::string korean = ApplyLetterStyle(l.LookupIn(static_cast<int>(Language::KO), "^language_name"), LetterStyle::Upper);
    EXPECT_EQ(korean, "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4");   // the language's own name
    EXPECT_EQ(l.CurrentLanguage(), kDefaultLanguage);
    EXPECT_EQ(notified, 0);
    l.RemoveLanguageChangedListener(handle);
}

TEST_F(LocalizationComponentTest, ServiceIsFoundAgainWhenItsObjectIsGone) {
    Boot();
    LocalizationService::SetLanguage("FR");
    Object& o = LocalizationService::Instance->object();
    engine().world.Destroy(&o);
    game().Frame();
    // Checked before any static call, because the next one creates the service again. FR survives
    // since SetLanguage stored it.
    EXPECT_FALSE(LocalizationService::Instance);
    EXPECT_EQ(LocalizationService::CurrentLanguage(), static_cast<int>(Language::FR));   // a new one reads "game_language"
    EXPECT_TRUE(LocalizationService::Instance);
}

}  // namespace
}  // namespace ts::test
