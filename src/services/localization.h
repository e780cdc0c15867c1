#pragma once
// The game's translations: one table per language loaded from a tab-separated file, the game
// language (chosen from the system language at first start, kept under "game_language"), the
// look-up with its fallbacks, and the listeners that refresh texts when the language changes.
// A plain object: the scene component that the game's text elements find owns one.
#include "platform/store/key_value_store.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ts {

enum class Language : int { EN, ZH, PL, DE, FR, ES, JP, KO, RU, PT, IT, SE, GR, ZH_TW };
inline constexpr int kLanguageCount = 14;
inline constexpr int kDefaultLanguage = static_cast<int>(Language::EN);

std::string_view LanguageCode(int id);                        // "EN" .. "ZH_TW"; empty for an unknown id
std::optional<int> LanguageFromCode(std::string_view code);   // exact code as in the table header
int LanguageFromSystem(std::string_view systemLanguage);      // "fr_FR.UTF-8", "zh_TW", "German" ...; EN for the rest
// A language the player names (the --lang flag), case-insensitive: the game's own codes ("DE",
// "ZH_TW", "ZH_CN") or a standard language tag ("de", "ja", "el", "sv", "zh-Hans", "zh-Hant",
// "pt-BR", "en_US"); a region the game has no text for maps to the language's one. nullopt
// for anything else.
std::optional<int> LanguageFromTag(std::string_view tag);
std::string_view AcceptedLanguageTags();                      // one line naming what LanguageFromTag takes

enum class LetterStyle : int { Unchanged = 0, Upper = 1, Lower = 2 };
std::string ToUpperInvariant(std::string_view utf8);          // Latin, Greek and Cyrillic letters; others kept
std::string ToLowerInvariant(std::string_view utf8);
std::string ApplyLetterStyle(std::string_view utf8, LetterStyle style);

// Where the table file is: $TS_ASSET_DIR when set, else the assets folder of the build.
std::string AssetDirectory();
std::string LocalizationTablePath();

class Localization {
public:
    using Listener = std::function<void(int language)>;
    using ListenerHandle = uint64_t;
    static constexpr std::string_view kMissingFormat = "Translation missing for {0}";

    explicit Localization(KeyValueStore& store);

    // Replaces the tables; false when no language column. The fallback of look-ups is EN, or the
    // first language column when a table has no EN column.
    bool LoadTable(std::string_view fileText, std::string_view sourceName);
    bool LoadTableFile(const std::string& path);                              // reads the file; false when missing or unusable
    void Initialise(std::string_view systemLanguage);   // language from "game_language", else from the system language

    int CurrentLanguage() const { return current_; }
    int FallbackLanguage() const { return fallback_; }
    const std::vector<int>& AvailableLanguages() const { return available_; }   // in table header order
    void SetLanguage(int id);                    // stores the code (not flushed) and notifies
    void SetLanguage(std::string_view code);

    std::string Lookup(std::string_view key) const;
    std::string Lookup(std::string_view key, std::span<const std::string> args) const;   // {0}, {1} ... filled
    std::string LookupIn(int language, std::string_view key);
    bool Has(int language, std::string_view key) const;   // the language's own table holds a text for it   // as Lookup with language current for it; no notification

    ListenerHandle AddLanguageChangedListener(Listener listener);
    void RemoveLanguageChangedListener(ListenerHandle handle);   // safe from inside a notification

private:
    using Table = std::unordered_map<std::string, std::string>;

    const std::string* Find(int language, std::string_view key) const;
    void Notify();
    void ChooseFallback(std::string_view sourceName);
    std::vector<int> ParseHeader(std::string_view line, std::string& problem);   // column languages
    std::string_view ParseEntry(std::string_view line, const std::vector<int>& columns);   // a problem, or empty

    KeyValueStore& store_;
    int current_ = kDefaultLanguage;
    int fallback_ = kDefaultLanguage;
    std::vector<int> available_;
    std::array<Table, kLanguageCount> tables_;
    struct Slot {
        ListenerHandle handle;
        Listener listener;   // empty once removed during a notification
    };
    std::vector<Slot> listeners_;
    ListenerHandle nextHandle_ = 1;
    int notifying_ = 0;
};

}  // namespace ts
