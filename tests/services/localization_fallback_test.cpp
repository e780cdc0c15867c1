// A translation table without an EN column: one warning, and its first language stands in for
// the default wherever a text is missing.
#include "platform/engine/log.h"
#include "platform/files/file_system.h"
#include "platform/store/key_value_store.h"
#include "services/localization.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ts {
namespace {

// Loads small tables straight into a Localization object, without a game, and checks which
// language fills the gaps. The log sink collects warnings while a table loads, and the lookups
// then show the chosen fallback at work. The choice belongs to the loaded table, so each load
// makes it anew.
class LocalizationFallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetSink([this](LogLevel level, std::string_view line) {
            // Lower levels are dropped, so the tests can count warnings exactly.
            if (level >= LogLevel::Warning) warnings_.emplace_back(line);
        });
    }
    void TearDown() override { Log::Reset(); }

    // The order of these members matters: the store takes the file system and the service takes
    // the store, so each must be built before its user and destroyed after it.
    std::unique_ptr<FileSystem> disk_ = MakeDiskFileSystem();
    KeyValueStore store_{*disk_, "/nonexistent-ts-dir/prefs.store"};   // never flushed here
    Localization loc_{store_};
    std::vector<std::string> warnings_;
};

TEST_F(LocalizationFallbackTest, TheFirstLanguageColumnServesWhenThereIsNoEnglish) {
    // The ^only_de row has its FR field, but empty, so the missing EN column is the only thing to
    // warn about.
    ASSERT_TRUE(loc_.LoadTable("Key\tDE\tFR\n^hello\tHallo\tSalut\n^only_de\tNur Deutsch\t\n", "table"));
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("no EN column; DE serves as the fallback"), std::string::npos) << warnings_[0];
    EXPECT_EQ(loc_.FallbackLanguage(), static_cast<int>(Language::DE));
    struct Case { const char* language; const char* key; const char* shown; };
    // FR has a column but an empty cell for ^only_de, while EN and KO have no column; both kinds
    // of gap end at DE.
    const Case cases[] = {
        {"FR", "^hello", "Salut"},
        {"FR", "^only_de", "Nur Deutsch"},
        {"EN", "^hello", "Hallo"},          // a player's stored EN still gets words
        {"KO", "^only_de", "Nur Deutsch"},
        {"FR", "^nowhere", "Translation missing for ^nowhere"},
    };
    for (const Case& c : cases) {
        loc_.SetLanguage(std::string_view(c.language));
        EXPECT_EQ(loc_.Lookup(c.key), c.shown) << c.language << " " << c.key;
    }
}

TEST_F(LocalizationFallbackTest, ATableWithEnglishKeepsEnglishAsTheFallbackWithoutAWarning) {
    // FR stands first here, yet EN is the fallback: position counts only when EN is absent.
    ASSERT_TRUE(loc_.LoadTable("Key\tFR\tEN\n^hello\t\tHello\n", "table"));
    EXPECT_TRUE(warnings_.empty());
    loc_.SetLanguage(std::string_view("FR"));
    EXPECT_EQ(loc_.Lookup("^hello"), "Hello");
    ASSERT_TRUE(loc_.LoadTable("Key\tDE\n^a\tA\n", "second"));   // a reload chooses again
    EXPECT_EQ(loc_.FallbackLanguage(), static_cast<int>(Language::DE));
}

}  // namespace
}  // namespace ts
