// Translations: the table file's line rules, the first-start language, look-up fallbacks,
// change listeners, letter case, and the game's own table.
#include "platform/engine/log.h"
#include "platform/files/file_system.h"
#include "platform/store/key_value_store.h"
#include "services/localization.h"
#include "services/persisted_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ts {
namespace {

// Exercises the Localization class on its own: table parsing, the start language, fallbacks,
// listeners and letter case, and finally the shipped table. Tests feed a table or a system
// language in, then read back the lookup result, the stored code and the collected log lines. The
// service and the test share the store, so a test can plant a stored language before Initialise or
// inspect what was saved. Language numbers and codes are used side by side; 0 is EN, 3 is DE and 7
// is KO.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lines of every level are kept, so an empty list means that nothing at all was logged.
        Log::SetSink([this](LogLevel, std::string_view line) { logged_.emplace_back(line); });
    }
    void TearDown() override { Log::Reset(); }

    std::unique_ptr<FileSystem> disk_ = MakeDiskFileSystem();
    KeyValueStore store_{*disk_, "/nonexistent-ts-dir/prefs.store"};   // never flushed here
    Localization loc_{store_};
    std::vector<std::string> logged_;
};

// Each row holds a different gap: ^only_en stops early, ^empty_de has an empty DE field, and
// ^lines has an empty KO field.
constexpr std::string_view kTable =
    "Key\tEN\tDE\tKO\n"
    "# a comment\n"
    "^hello\tHello\tHallo\t안녕\n"
    "^only_en\tEnglish only\n"
    "^empty_de\tShown\t\tKorean\n"
    "^lines\tOne\\nTwo\tEins\\nZwei\t\n"
    "^args\t{0} of {1}, {{{0}}}, {2}, {x}\t{1} von {0}\n";

TEST_F(LocalizationTest, LookUpFallsBackToEnglishThenToTheMissingMessage) {
    ASSERT_TRUE(loc_.LoadTable(kTable, "table"));
    EXPECT_EQ(loc_.AvailableLanguages(), (std::vector<int>{0, 3, 7}));
    loc_.SetLanguage("DE");
    EXPECT_EQ(loc_.Lookup("^hello"), "Hallo");
    EXPECT_EQ(loc_.Lookup("^only_en"), "English only");
    EXPECT_EQ(loc_.Lookup("^empty_de"), "Shown");   // an empty text counts as missing
    EXPECT_EQ(loc_.Lookup("^nowhere"), "Translation missing for ^nowhere");
    EXPECT_EQ(loc_.Lookup(""), "");
    EXPECT_EQ(loc_.Lookup("^lines"), "Eins\nZwei");
    const std::vector<std::string> args = {"3", "7"};
    // Arguments go by number, not by position in the text, so "{1} von {0}" with 3 and 7 gives "7
    // von 3".
    EXPECT_EQ(loc_.Lookup("^args", args), "7 von 3");
    loc_.SetLanguage("EN");
    // Doubled braces stand for one literal brace, so {{{0}}} becomes {3}. {2} has no argument and
    // {x} is no number, so both stay as written.
    EXPECT_EQ(loc_.Lookup("^args", args), "3 of 7, {3}, {2}, {x}");
    EXPECT_EQ(loc_.Lookup("^args"), "{0} of {1}, {{{0}}}, {2}, {x}");   // no arguments: the text as it is
    EXPECT_EQ(loc_.Lookup("^nowhere"), "Translation missing for ^nowhere");
    loc_.SetLanguage("PL");   // a language without a column
    EXPECT_EQ(loc_.Lookup("^hello"), "Hello");
    // Missing keys and a language without a column add no lines of their own.
    EXPECT_EQ(logged_.size(), 1u);   // the table's short rows, reported once
}

TEST_F(LocalizationTest, BadTableLinesReadAsFallbacksWithOneLogLine) {
    const std::string table =
        "\xEF\xBB\xBFKey\tEN\tXX\tDE\tEN\r\n"                // byte-order mark, unknown and repeated columns
        "^a\tA\tjunk\tA-de\r"                                 // CR-only line end
        "^b\tB\r\n"                                           // missing fields
        "\n\n"
        "^c\tC\tx\tC-de\tdup\textra\tmore\n"                  // extra tabs
        "no_caret\tZ\tZ\tZ-de\n"                              // a key without "^"
        "^d\n";
    // Faulty lines do not make the load fail; only a table without a usable header does.
    EXPECT_TRUE(loc_.LoadTable(table, "bad.tsv"));
    EXPECT_EQ(loc_.AvailableLanguages(), (std::vector<int>{0, 3}));
    loc_.SetLanguage("DE");
    EXPECT_EQ(loc_.Lookup("^a"), "A-de");   // the unknown column does not shift German
    EXPECT_EQ(loc_.Lookup("^b"), "B");
    EXPECT_EQ(loc_.Lookup("^c"), "C-de");
    // The row has texts, but a key without the caret is not taken into the table.
    EXPECT_EQ(loc_.Lookup("no_caret"), "Translation missing for no_caret");
    EXPECT_EQ(loc_.Lookup("^d"), "Translation missing for ^d");
    loc_.SetLanguage("EN");
    // The first EN column wins: the repeated one holds "dup" for this key.
    EXPECT_EQ(loc_.Lookup("^c"), "C");
    // All the faults of one table share a single line, which names its source.
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("bad.tsv"), std::string::npos);
}

TEST_F(LocalizationTest, UnusableTablesLeaveEveryKeyMissing) {
    // The three tables are empty, without a header line, and with a header that names no known
    // language.
    for (const std::string_view table : {std::string_view(""), std::string_view("^a\tA\n"),
                                         std::string_view("Key\tXX\n^a\tA\n")}) {
        logged_.clear();
        EXPECT_FALSE(loc_.LoadTable(table, "t"));
        EXPECT_EQ(loc_.Lookup("^a"), "Translation missing for ^a");
        EXPECT_EQ(logged_.size(), 1u);
    }
    logged_.clear();
    EXPECT_FALSE(loc_.LoadTableFile("/nonexistent-ts-dir/localization.tsv"));
    EXPECT_EQ(logged_.size(), 1u);
}

TEST_F(LocalizationTest, FirstStartChoosesFromTheSystemLanguageAndKeepsIt) {
    // The inputs cover locale names with encoding, region, modifier or script, and plain language
    // names such as "German". The expected codes are the game's own, so Greek is GR and Swedish is
    // SE.
    const struct {
        const char* system;
        std::string_view code;
    } cases[] = {
        {"ko_KR.UTF-8", "EN"}, {"ru_RU.UTF-8", "EN"}, {"fr_FR.UTF-8", "FR"}, {"de_AT", "DE"},
        {"el_GR", "GR"},       {"it_IT", "IT"},       {"ja_JP.UTF-8", "JP"}, {"zh_CN.UTF-8", "ZH"}, {"zh_CN.UTF-8@modern", "ZH"},
        {"zh_TW.UTF-8", "ZH_TW"}, {"zh-Hant-HK", "ZH_TW"}, {"pl_PL", "PL"}, {"pt_BR", "PT"},
        {"es_MX", "ES"},       {"sv_SE", "SE"},       {"German", "DE"},      {"ChineseTraditional", "ZH_TW"},
        {"C", "EN"},           {"", "EN"},            {"en_US@euro", "EN"},
    };
    for (const auto& c : cases) {
        // Initialise stores its choice, so without this the first row's code would decide all the
        // later ones.
        store_.DeleteAll();
        loc_.Initialise(c.system);
        EXPECT_EQ(LanguageCode(loc_.CurrentLanguage()), c.code) << c.system;
        EXPECT_EQ(store_.GetString(keys::kGameLanguage.name), c.code) << c.system;
    }
    store_.SetString(keys::kGameLanguage.name, "SE");   // a later start keeps the player's choice
    loc_.Initialise("fr_FR");
    EXPECT_EQ(LanguageCode(loc_.CurrentLanguage()), "SE");
    // Even "C" and an empty system language choose EN without a log line.
    EXPECT_TRUE(logged_.empty());
}

TEST_F(LocalizationTest, UnknownLanguagesFallBackToEnglishWithTheError) {
    store_.SetString(keys::kGameLanguage.name, "XX");
    // A stored code that is not recognised leads to the default, not to the system's German, and
    // the stored value is replaced as well.
    loc_.Initialise("de_DE");
    EXPECT_EQ(loc_.CurrentLanguage(), kDefaultLanguage);
    EXPECT_EQ(store_.GetString(keys::kGameLanguage.name), "EN");
    // Moves away from the default first, so that the fall back from 99 is a visible change.
    loc_.SetLanguage(3);
    loc_.SetLanguage(99);
    EXPECT_EQ(loc_.CurrentLanguage(), kDefaultLanguage);
    EXPECT_EQ(logged_, (std::vector<std::string>{"Language XX not recognized! Using default language.",
                                                 "Language 99 not recognized! Using default language."}));
}

TEST_F(LocalizationTest, ListenersHearChangesAndMayLeaveWhileBeingCalled) {
    std::vector<std::string> heard;
    // Declared before the first listener, which captures it by reference and reads the handle only
    // when notified, after it has been filled in.
    Localization::ListenerHandle second = 0;
    const auto first = loc_.AddLanguageChangedListener([&](int id) {
        heard.push_back(fmt::format("first {}", id));
        loc_.RemoveLanguageChangedListener(second);   // before its turn in this notification
    });
    second = loc_.AddLanguageChangedListener([&](int id) { heard.push_back(fmt::format("second {}", id)); });
    Localization::ListenerHandle self = 0;
    self = loc_.AddLanguageChangedListener([&](int id) {
        heard.push_back(fmt::format("self {}", id));
        loc_.RemoveLanguageChangedListener(self);
        // A listener added during a notification waits for the next one, so "late 4" is never
        // heard.
        loc_.AddLanguageChangedListener([&](int late) { heard.push_back(fmt::format("late {}", late)); });
    });
    loc_.SetLanguage(4);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 4", "self 4"}));
    heard.clear();
    // The second and self listeners have already left, so removing the first leaves just the late
    // one to hear JP, number 6.
    loc_.RemoveLanguageChangedListener(first);
    loc_.SetLanguage("JP");
    EXPECT_EQ(heard, (std::vector<std::string>{"late 6"}));
}

TEST_F(LocalizationTest, LookupInSwitchesForOneLookupWithoutNotifying) {
    ASSERT_TRUE(loc_.LoadTable(kTable, "table"));
    loc_.SetLanguage("DE");
    int notified = 0;
    loc_.AddLanguageChangedListener([&](int) { ++notified; });
    EXPECT_EQ(loc_.LookupIn(7, "^hello"), "안녕");
    EXPECT_EQ(loc_.LookupIn(0, "^hello"), "Hello");
    EXPECT_EQ(LanguageCode(loc_.CurrentLanguage()), "DE");
    // The switch made for one lookup must not reach the store either, or the next start would use
    // the wrong language.
    EXPECT_EQ(store_.GetString(keys::kGameLanguage.name), "DE");
    EXPECT_EQ(notified, 0);
}

TEST(LetterCase, UpperAndLowerCaseOfTheGamesScripts) {
    const struct {
        const char* lower;
        const char* upper;
    } cases[] = {
        {"polski łódź żółć", "POLSKI ŁÓDŹ ŻÓŁĆ"}, {"français été", "FRANÇAIS ÉTÉ"},
        {"español niño", "ESPAÑOL NIÑO"},           {"svenska åäö", "SVENSKA ÅÄÖ"},
        {"русский ёж", "РУССКИЙ ЁЖ"},               {"ελληνικα αβγ", "ΕΛΛΗΝΙΚΑ ΑΒΓ"},
        {"日本語 한국어 简体", "日本語 한국어 简体"}, {"a1-b2", "A1-B2"},
    };
    // Every pair must convert both ways, so letters that do not return to themselves are tested
    // separately below. Scripts without case pass through unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(ToUpperInvariant(c.lower), c.upper);
        EXPECT_EQ(ToLowerInvariant(c.upper), c.lower);
    }
    // The final sigma shares its capital with the ordinary one, so it could not come back from
    // upper case.
    EXPECT_EQ(ToUpperInvariant("straße ς"), "STRAßE Σ");   // no letter grows into two
    // Greek capitals carry no accent; the diaeresis stays (and the lower case keeps the capitals' accents).
    EXPECT_EQ(ToUpperInvariant("ελληνικά άέήίόύώ ϊϋΐΰ Άρης Ώρα"), "ΕΛΛΗΝΙΚΑ ΑΕΗΙΟΥΩ ΪΫΪΫ ΑΡΗΣ ΩΡΑ");
    EXPECT_EQ(ToLowerInvariant("ΆΈΉΊΌΎΏ"), "άέήίόύώ");
    // A byte that is not valid UTF-8 is copied as it is, and the letters after it are still
    // converted.
    EXPECT_EQ(ToUpperInvariant("bad \xff byte"), "BAD \xff BYTE");
    EXPECT_EQ(ApplyLetterStyle("Mix", LetterStyle::Unchanged), "Mix");
    EXPECT_EQ(ApplyLetterStyle("Mix", LetterStyle::Lower), "mix");
}

// The game's own table: every language, every key the code asks for, nothing the loader rejects.
TEST_F(LocalizationTest, TheGamesTableIsCompleteInEveryLanguage) {
    ASSERT_TRUE(loc_.LoadTableFile(LocalizationTablePath()));
    // The message is evaluated only when the check fails, so front() is called only if there is a
    // line.
    EXPECT_TRUE(logged_.empty()) << logged_.front();
    std::vector<int> all(kLanguageCount);
    for (int i = 0; i < kLanguageCount; ++i) all[i] = i;
    EXPECT_EQ(loc_.AvailableLanguages(), all);

    // The raw text is read as well, because a lookup would hide an empty field behind the English
    // text.
    std::ifstream in(LocalizationTablePath(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> tableKeys;
    // Finds lines that begin with a caret, which passes over the header and the comments.
    for (size_t at = text.find("\n^"); at != std::string::npos; at = text.find("\n^", at + 1)) {
        // For "Key\n^a\tA\n" the match is at 3 and the next line break at 8, so 8 - 3 - 1 = 4
        // characters are taken: the row without its line break. With no line break after the last
        // row, the length is huge and substr stops at the end of the text.
        const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        tableKeys.push_back(line.substr(0, line.find('\t')));
        // One tab stands before each text, so a full row has as many tabs as there are languages.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), kLanguageCount) << tableKeys.back();
        EXPECT_EQ(line.find("\t\t"), std::string::npos) << tableKeys.back() << " has an empty text";
    }
    for (const char* key : {"^success", "^game_over", "^high_score", "^high_score_now", "^language_name", "^room_id",
                            "^room_404", "^play_with_me", "^failed", "^winner", "^two_player_rules", "^play"}) {
        EXPECT_NE(std::find(tableKeys.begin(), tableKeys.end(), key), tableKeys.end()) << key;
    }
    // A set drops duplicates, so a language that fell back to the English name would make it
    // smaller than the language count.
    std::set<std::string> names;
    for (int language = 0; language < kLanguageCount; ++language) {
        names.insert(loc_.LookupIn(language, "^language_name"));
        // A translation that loses the @ sign from either of these two texts fails here.
        EXPECT_NE(loc_.LookupIn(language, "^two_player_rules").find('@'), std::string::npos);
        EXPECT_NE(loc_.LookupIn(language, "^play_with_me").find('@'), std::string::npos);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kLanguageCount));   // each language named in its own words
}

}  // namespace
}  // namespace ts
