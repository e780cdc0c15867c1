// Loading the translation tables, choosing the game language and looking texts up.
#include "services/localization.h"

#include "text/utf8.h"

#include "platform/engine/log.h"
#include "services/persisted_keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ts {

namespace {

constexpr std::streamoff kMaxTableBytes = 64 << 20;   // the game's table is some tens of kilobytes

// The position in this list is the language id, so the order must match the Language enum;
// LanguageFromCode and LanguageCode both rely on it.
constexpr std::array<std::string_view, kLanguageCount> kCodes = {
    "EN", "ZH", "PL", "DE", "FR", "ES", "JP", "KO", "RU", "PT", "IT", "SE", "GR", "ZH_TW"};

// Only the bytes A to Z change, whatever the locale, so the bytes of a multi-byte UTF-8 letter
// pass through untouched.
std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The parts are views into the text and last only as long as it does. Empty parts are kept, so
// "a\t\tb" gives "a", "" and "b" and the table's columns stay aligned; an empty text gives one
// empty part, so front() on the result is valid.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Lines end with CR LF, LF or CR; empty lines are dropped. Each line keeps its 1-based number.
std::vector<std::pair<size_t, std::string_view>> SplitLines(std::string_view text) {
    std::vector<std::pair<size_t, std::string_view>> lines;
    size_t start = 0, number = 1;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The end of the text counts as a line end too, so a last line without a break is kept.
        // With "a\r\n\r\nb" the result is (1, "a") and (3, "b"): the empty line is dropped but
        // still counted.
        if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
        if (i > start) lines.emplace_back(number, text.substr(start, i - start));
        ++number;
        // Steps over the LF of a CR LF pair; otherwise the pair would count as two line ends and
        // the numbers in the log would run ahead.
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

// --- UTF-8 and the simple case mappings of Latin, Greek and Cyrillic -------------------------


// Latin Extended-A pairs: in these ranges the upper-case letter is the one of this parity.
bool InPairRange(int32_t cp, bool& upperIsEven) {
    // The gaps between the ranges are letters whose partner is not their neighbour, or that have
    // none here: 0x130, 0x131, 0x138, 0x149 and 0x178. UpperOf and LowerOf treat those that have a
    // partner one by one.
    if ((cp >= 0x100 && cp <= 0x12F) || (cp >= 0x132 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) {
        upperIsEven = true;
        return true;
    }
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) {
        upperIsEven = false;
        return true;
    }
    return false;
}

// Greek is written in capitals without its accent (tonos); a diaeresis stays. So ά and Ά both
// give Α, and ΐ gives Ϊ. 0: not an accented Greek letter.
int32_t GreekCapitalWithoutTonos(int32_t cp) {
    switch (cp) {
        case 0x3AC: case 0x386: return 0x391;   // ά Ά -> Α
        case 0x3AD: case 0x388: return 0x395;   // έ Έ -> Ε
        case 0x3AE: case 0x389: return 0x397;   // ή Ή -> Η
        case 0x3AF: case 0x38A: return 0x399;   // ί Ί -> Ι
        case 0x3CC: case 0x38C: return 0x39F;   // ό Ό -> Ο
        case 0x3CD: case 0x38E: return 0x3A5;   // ύ Ύ -> Υ
        case 0x3CE: case 0x38F: return 0x3A9;   // ώ Ώ -> Ω
        case 0x390: return 0x3AA;               // ΐ -> Ϊ
        case 0x3B0: return 0x3AB;               // ΰ -> Ϋ
        default: return 0;
    }
}

// Maps one code point to one code point, so a letter whose capital form is two letters, such as ß
// (0xDF), stays as it is. Code points outside the listed ranges come back unchanged.
int32_t UpperOf(int32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 32;
    if (cp < 0x80) return cp;
    // 0xF7 is the division sign, inside the Latin-1 letters but not one of them. 0x3C2 is the
    // final sigma: minus 32 would give the unassigned 0x3A2, so the switch below sends it to the
    // ordinary capital 0x3A3.
    if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) || (cp >= 0x3B1 && cp <= 0x3CB && cp != 0x3C2) ||
        (cp >= 0x430 && cp <= 0x44F)) {
        return cp - 32;
    }
    // The parity tells whether cp is already the capital. 0x101 is odd in an even-capital range
    // and gives 0x100; 0x13A is even in an odd-capital range and gives 0x139.
    if (bool even; InPairRange(cp, even)) return ((cp % 2 == 0) == even) ? cp : cp - 1;
    switch (cp) {
        case 0xFF: return 0x178;
        case 0x131: return 'I';
        case 0x17F: return 'S';
        case 0x3C2: return 0x3A3;
        default: break;
    }
    // Accented Greek capitals change here as well, so a text already in capitals loses its tonos
    // like one in small letters.
    if (const int32_t plain = GreekCapitalWithoutTonos(cp)) return plain;
    if (cp >= 0x450 && cp <= 0x45F) return cp - 80;
    return cp;
}

// Not an exact inverse of UpperOf: Ά becomes ά and keeps its accent, while UpperOf drops it from
// both. A capital sigma becomes the ordinary small one (0x3C3), even at the end of a word.
int32_t LowerOf(int32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp < 0x80) return cp;
    if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) ||
        (cp >= 0x410 && cp <= 0x42F)) {
        return cp + 32;
    }
    if (bool even; InPairRange(cp, even)) return ((cp % 2 == 0) == even) ? cp + 1 : cp;
    switch (cp) {
        case 0x178: return 0xFF;
        case 0x130: return 'i';
        case 0x386: return 0x3AC;
        case 0x38C: return 0x3CC;
        default: break;
    }
    // The accented Greek capitals lie at uneven distances from their small letters: 0x388 + 37 is
    // 0x3AD and 0x38E + 63 is 0x3CD. 0x386 and 0x38C fit neither offset and are handled in the
    // switch.
    if (cp >= 0x388 && cp <= 0x38A) return cp + 37;
    if (cp == 0x38E || cp == 0x38F) return cp + 63;
    if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
    return cp;
}

// Decodes, maps and encodes again one code point at a time. The result can differ in length from
// the input, since a two-byte ı becomes the one-byte I; the reserve is only a first estimate.
template <class Map>
std::string MapLetters(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    // The loop has no step of its own: NextCodePoint moves i forward, and "at" remembers where the
    // code point began.
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        bool valid = true;
        const char32_t cp = NextCodePoint(text, i, &valid);
        if (valid) AppendUtf8(out, static_cast<char32_t>(map(static_cast<int32_t>(cp))));
        else out.push_back(text[at]);   // a malformed byte is kept as it was
    }
    return out;
}

// "{0}", "{1:D2}" ... take the argument's text; "{{" and "}}" are braces; anything else stays.
std::string FormatArgs(std::string_view text, std::span<const std::string> args) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and is not
        // filled.
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            out.push_back(c);
            ++i;
            continue;
        }
        const size_t close = c == '{' ? text.find('}', i + 1) : std::string_view::npos;
        if (close != std::string_view::npos) {
            const std::string_view inner = text.substr(i + 1, close - i - 1);
            // Whatever follows a comma or colon is ignored: "{1:D2}" takes args[1] exactly as the
            // caller wrote it, without padding it to two digits.
            const std::string_view digits = inner.substr(0, inner.find_first_of(",:"));
            size_t index = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // The whole of the digits part must be a number with an argument behind it. "{}",
            // "{1a}", "{-1}" and an index past the last argument fail here, and their opening
            // brace is copied as plain text.
            if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && index < args.size()) {
                out.append(args[index]);
                // Continues after the closing brace. The argument just added is not scanned again,
                // so braces inside it stay as they are.
                i = close;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

// A table row ends at a real line break, so a text writes one as a backslash followed by n. Other
// backslashes are kept, and a backslash cannot be escaped: two of them before an n give one
// backslash and a line break.
std::string ExpandLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

std::string_view LanguageCode(int id) {
    return id >= 0 && id < kLanguageCount ? kCodes[static_cast<size_t>(id)] : std::string_view();
}

// The comparison is exact, so "en" is not found; LanguageFromTag raises the case of its input
// before asking here.
std::optional<int> LanguageFromCode(std::string_view code) {
    const auto it = std::find(kCodes.begin(), kCodes.end(), code);
    if (it == kCodes.end()) return std::nullopt;
    return static_cast<int>(it - kCodes.begin());
}

// Works on the lower-cased name, cut at any of "_-.@ " and the space. The first piece picks the
// language, and later pieces matter only for Chinese: "zh_Hant_TW" gives "zh", then "hant" and
// "tw", hence ZH_TW. An empty name ends at the default.
int LanguageFromSystem(std::string_view systemLanguage) {
    const std::string text = AsciiLower(systemLanguage);
    const std::string lang = text.substr(0, text.find_first_of("_-.@ "));
    bool traditional = false;   // zh_TW, zh_HK, zh-Hant ...: any later part naming it
    size_t start = lang.size();
    while (start < text.size()) {
        // Each round starts on a separator and reads the piece after it. find_first_of gives npos
        // on the last piece, and min turns that into the end of the text, which ends the loop.
        const size_t end = std::min(text.find_first_of("_-.@ ", start + 1), text.size());
        const std::string_view part = std::string_view(text).substr(start + 1, end - start - 1);
        traditional = traditional || part == "tw" || part == "hk" || part == "mo" || part == "hant";
        start = end;
    }
    static constexpr std::pair<std::string_view, Language> kNames[] = {
        {"fr", Language::FR}, {"french", Language::FR}, {"de", Language::DE}, {"german", Language::DE},
        {"el", Language::GR}, {"greek", Language::GR}, {"it", Language::IT}, {"italian", Language::IT},
        {"ja", Language::JP}, {"japanese", Language::JP}, {"pl", Language::PL}, {"polish", Language::PL},
        {"pt", Language::PT}, {"portuguese", Language::PT}, {"es", Language::ES}, {"spanish", Language::ES},
        {"sv", Language::SE}, {"swedish", Language::SE}, {"chinesesimplified", Language::ZH},
        {"chinesetraditional", Language::ZH_TW}};
    if (lang == "zh" || lang == "chinese") return static_cast<int>(traditional ? Language::ZH_TW : Language::ZH);
    for (const auto& [name, language] : kNames) {
        if (lang == name) return static_cast<int>(language);
    }
    return kDefaultLanguage;   // Korean and Russian included: those players start in English
}

namespace {

// The standard primary subtag of each language the game has (ISO 639-1).
constexpr std::pair<std::string_view, Language> kStandardTags[] = {
    {"en", Language::EN}, {"zh", Language::ZH}, {"pl", Language::PL}, {"de", Language::DE}, {"fr", Language::FR},
    {"es", Language::ES}, {"ja", Language::JP}, {"ko", Language::KO}, {"ru", Language::RU}, {"pt", Language::PT},
    {"it", Language::IT}, {"sv", Language::SE}, {"el", Language::GR}};

// Expects lower-case input: one to eight letters or digits. This is what makes LanguageFromTag
// refuse a locale name such as "fr_FR.UTF-8", whose piece "fr.utf" holds a dot, while
// LanguageFromSystem accepts it.
bool SubtagIsWellFormed(std::string_view part) {
    if (part.empty() || part.size() > 8) return false;
    for (const char c : part)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Chinese is the one language whose script or region picks another text: Hant and the regions
// that write it (Taiwan, Hong Kong, Macao) read traditional; Hans, China and Singapore simplified.
std::optional<Language> ChineseVariant(std::string_view part) {
    if (part == "hant" || part == "tw" || part == "hk" || part == "mo") return Language::ZH_TW;
    if (part == "hans" || part == "cn" || part == "sg") return Language::ZH;
    return std::nullopt;
}

}  // namespace

std::optional<int> LanguageFromTag(std::string_view tag) {
    if (tag.empty() || tag.size() > 35) return std::nullopt;   // the longest tag worth reading
    std::string own(tag);
    for (char& c : own)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (own == "ZH_CN") return static_cast<int>(Language::ZH);   // as players often write simplified Chinese
    // The game's own codes go before the standard tags, so "se", "jp" and "gr" are accepted
    // although kStandardTags lists those languages as "sv", "ja" and "el".
    if (const auto code = LanguageFromCode(own)) return *code;
    std::string text = AsciiLower(tag);
    for (char& c : text)
        if (c == '_') c = '-';
    std::vector<std::string_view> parts;
    // The loop also runs with start at the very end, so "de-" yields a last empty part, which the
    // check below refuses.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('-', start), text.size());
        parts.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    for (const std::string_view part : parts)
        if (!SubtagIsWellFormed(part)) return std::nullopt;
    const auto primary = std::find_if(std::begin(kStandardTags), std::end(kStandardTags),
                                      [&](const auto& entry) { return entry.first == parts[0]; });
    if (primary == std::end(kStandardTags)) return std::nullopt;
    // For languages other than Chinese the remaining parts need only be well formed: "pt-BR" gives
    // PT and "en-US" gives EN.
    if (primary->second != Language::ZH) return static_cast<int>(primary->second);
    std::optional<Language> byScript, byRegion;   // a script names the writing outright: it wins
    // The four-letter variants are scripts and the two-letter ones regions. "zh-Hans-TW" sets
    // byScript to ZH and byRegion to ZH_TW, and the script decides: ZH. Plain "zh" sets neither
    // and gives ZH too.
    for (size_t i = 1; i < parts.size(); ++i)
        if (const auto variant = ChineseVariant(parts[i])) (parts[i].size() == 4 ? byScript : byRegion) = variant;
    return static_cast<int>(byScript.value_or(byRegion.value_or(Language::ZH)));
}

// Written by hand: a change to kCodes, kStandardTags or ChineseVariant has to be repeated in this
// text.
std::string_view AcceptedLanguageTags() {
    return "EN en, ZH zh zh-Hans zh-CN, ZH_TW zh-Hant zh-TW, PL pl, DE de, FR fr, ES es, JP ja, KO ko, RU ru, "
           "PT pt, IT it, SE sv, GR el (any case; a region such as pt-BR or en-US is taken as its language)";
}

std::string ToUpperInvariant(std::string_view utf8) { return MapLetters(utf8, UpperOf); }
std::string ToLowerInvariant(std::string_view utf8) { return MapLetters(utf8, LowerOf); }

std::string ApplyLetterStyle(std::string_view utf8, LetterStyle style) {
    switch (style) {
        case LetterStyle::Upper: return ToUpperInvariant(utf8);
        case LetterStyle::Lower: return ToLowerInvariant(utf8);
        case LetterStyle::Unchanged: break;
    }
    return std::string(utf8);
}

std::string AssetDirectory() {
    // The environment variable is read at run time and goes before the build's macro of the same
    // name; set but empty, it counts as not set.
    if (const char* env = std::getenv("TS_ASSET_DIR"); env && *env) return env;
#ifdef TS_ASSET_DIR
    return TS_ASSET_DIR;
#else
    return "assets";
#endif
}

std::string LocalizationTablePath() { return AssetDirectory() + "/localization.tsv"; }

// Keeps a reference to the store, which must outlive this object. Nothing is loaded here: until a
// table is loaded, looking up a non-empty key gives the missing message.
Localization::Localization(KeyValueStore& store) : store_(store) {}

bool Localization::LoadTableFile(const std::string& path) {
    // One read of the whole file: in the browser build a copy through the stream a character at
    // a time crosses into JS and back for each character (a call that may throw goes through JS).
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so tellg gives the size; -1 stands for a file that did not
    // open.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::string text;
    // The size is checked before the resize, so an oversized file costs no memory.
    if (size >= 0 && size <= kMaxTableBytes) {
        text.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(text.data(), size);
    }
    // A read that comes up short sets the stream's fail state and is caught here as well. The old
    // tables are emptied, so a failed load leaves no earlier translations behind.
    if (size < 0 || size > kMaxTableBytes || !in) {
        Log::Warn("localization: cannot read {}{}", path, size > kMaxTableBytes ? " (too large)" : "");
        available_.clear();
        for (auto& table : tables_) table.clear();
        return false;
    }
    return LoadTable(text, path);
}

// Problems in single lines do not stop the load: they are counted, the first is logged with its
// line number, and the usable fields are kept. Only a table without a language column returns
// false. Listeners are not told, so texts already on screen keep their wording until the next
// change of language.
bool Localization::LoadTable(std::string_view fileText, std::string_view sourceName) {
    available_.clear();
    for (auto& table : tables_) table.clear();
    if (fileText.starts_with("\xEF\xBB\xBF")) fileText.remove_prefix(3);
    const auto lines = SplitLines(fileText);
    int problems = 0;
    std::string first;
    const auto note = [&](size_t line, std::string_view what) {
        if (problems++ == 0) first = fmt::format("line {}: {}", line, what);
    };
    std::string problem;
    // The first line that is not empty is the header, even if it begins with '#'. ParseHeader
    // checks for repeated languages against available_, which therefore has to be cleared before
    // this call.
    const std::vector<int> columns = lines.empty() ? std::vector<int>() : ParseHeader(lines.front().second, problem);
    if (!problem.empty()) note(lines.front().first, problem);
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto& [number, line] = lines[i];
        if (line.starts_with('#')) continue;
        if (!line.starts_with('^')) {
            note(number, "not a key beginning with ^");
            continue;
        }
        if (const auto problem = ParseEntry(line, columns); !problem.empty()) note(number, problem);
    }
    if (available_.empty()) note(1, "no language column");
    if (problems > 0) Log::Warn("localization: {}: {} problem(s), first at {}", sourceName, problems, first);
    ChooseFallback(sourceName);
    return !available_.empty();
}

// Without an EN column every key missing in the current language would show the missing
// message; the first language of the table is the best stand-in for the default.
void Localization::ChooseFallback(std::string_view sourceName) {
    // Set back to the default first, so that loading a table with an EN column after one without
    // it returns the fallback to EN.
    fallback_ = kDefaultLanguage;
    if (available_.empty() || std::find(available_.begin(), available_.end(), kDefaultLanguage) != available_.end()) return;
    fallback_ = available_.front();
    Log::Warn("localization: {}: no {} column; {} serves as the fallback", sourceName, LanguageCode(kDefaultLanguage),
              LanguageCode(fallback_));
}

// The language of each column, -1 for the key column and for names that are not a new language.
std::vector<int> Localization::ParseHeader(std::string_view line, std::string& problem) {
    const auto header = Split(line, '\t');
    // The result has one entry per header cell, so its indices match the fields of a row. For
    // "key, EN, XX, DE, EN" it is {-1, 0, -1, 3, -1}: the unknown and the repeated column are
    // skipped without shifting DE.
    std::vector<int> columns{-1};
    for (size_t c = 1; c < header.size(); ++c) {
        const auto id = LanguageFromCode(header[c]);
        const bool fresh = id && std::find(available_.begin(), available_.end(), *id) == available_.end();
        if (!fresh && problem.empty()) problem = fmt::format("column '{}' is not a new language", header[c]);
        columns.push_back(fresh ? *id : -1);
        if (fresh) available_.push_back(*id);
    }
    return columns;
}

// The returned problem is a view of a string literal and so stays valid. A row with too few or too
// many fields still stores the fields that fall in known columns.
std::string_view Localization::ParseEntry(std::string_view line, const std::vector<int>& columns) {
    const auto fields = Split(line, '\t');
    const std::string key(fields.front());
    std::string_view problem = fields.size() < columns.size() ? "fewer fields than columns" : "";
    for (size_t c = 1; c < fields.size(); ++c) {
        if (c >= columns.size()) {
            // Empty surplus fields, such as those from trailing tabs, are not reported.
            if (!fields[c].empty()) problem = "more fields than columns";
        } else if (columns[c] >= 0 && !fields[c].empty()) {
            // Empty cells are not stored, so the look-up goes on to the fallback language. When a
            // key appears twice, the later row's non-empty texts replace the earlier ones.
            tables_[static_cast<size_t>(columns[c])][key] = std::string(fields[c]);
        }
    }
    return problem;
}

// Both branches end in SetLanguage, which writes the key, so the system language counts only while
// the store has none. A stored code that is not recognised becomes EN and is overwritten with it.
void Localization::Initialise(std::string_view systemLanguage) {
    if (store_.HasKey(keys::kGameLanguage.name)) {
        SetLanguage(std::string_view(store_.GetString(keys::kGameLanguage.name)));
    } else {
        SetLanguage(LanguageFromSystem(systemLanguage));
    }
}

// current_ changes before Notify, so a listener that looks up a text already gets the new
// language. Setting the same language again still stores and notifies, and a language without a
// column is accepted, its texts coming from the fallback.
void Localization::SetLanguage(int id) {
    if (id >= 0 && id < kLanguageCount) {
        current_ = id;
    } else {
        Log::Error("Language {} not recognized! Using default language.", id);
        current_ = kDefaultLanguage;
    }
    store_.SetString(keys::kGameLanguage.name, LanguageCode(current_));
    Notify();
}

void Localization::SetLanguage(std::string_view code) {
    if (const auto id = LanguageFromCode(code)) {
        SetLanguage(*id);
        return;
    }
    Log::Error("Language {} not recognized! Using default language.", code);
    SetLanguage(kDefaultLanguage);
}

// The pointer leads into the table and is valid only until the tables are loaded again.
const std::string* Localization::Find(int language, std::string_view key) const {
    if (language < 0 || language >= kLanguageCount) return nullptr;
    const auto& table = tables_[static_cast<size_t>(language)];
    const auto it = table.find(std::string(key));
    return it == table.end() || it->second.empty() ? nullptr : &it->second;
}

std::string Localization::Lookup(std::string_view key) const { return Lookup(key, {}); }

std::string Localization::Lookup(std::string_view key, std::span<const std::string> args) const {
    const std::string* text = Find(current_, key);
    // An empty key gives an empty text rather than the missing message, and the fallback is not
    // asked.
    if (!text && key.empty()) return {};
    if (!text && current_ != fallback_) text = Find(fallback_, key);
    // LocalizationService::TextOr compares its result with this exact wording.
    if (!text) return fmt::format("Translation missing for {}", key);
    // Line breaks are expanded before the arguments go in, so a backslash and n inside an argument
    // stay as written. Without arguments FormatArgs does not run, and "{{" remains doubled.
    std::string result = ExpandLineBreaks(*text);
    return args.empty() ? result : FormatArgs(result, args);
}

// Asks one table only, so a key that Lookup would answer from the fallback language still gives
// false here.
bool Localization::Has(int language, std::string_view key) const {
    const std::string* text = Find(language, key);
    return text && !text->empty();
}

// Swaps current_ for the length of one look-up instead of calling SetLanguage, which would store
// the language and notify. The fallback still applies, and an id out of range reads as EN.
std::string Localization::LookupIn(int language, std::string_view key) {
    const int saved = current_;
    current_ = language >= 0 && language < kLanguageCount ? language : kDefaultLanguage;
    std::string result = Lookup(key);
    current_ = saved;
    return result;
}

Localization::ListenerHandle Localization::AddLanguageChangedListener(Listener listener) {
    // Handles count up from 1 and are not reused, so an old handle cannot remove a later listener.
    listeners_.push_back({nextHandle_, std::move(listener)});
    return nextHandle_++;
}

void Localization::RemoveLanguageChangedListener(ListenerHandle handle) {
    const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                 [&](const Slot& slot) { return slot.handle == handle; });
    // An unknown handle, or one already removed, is ignored.
    if (it == listeners_.end()) return;
    if (notifying_ > 0) {
        it->listener = nullptr;   // the notification loop still walks this list
    } else {
        listeners_.erase(it);
    }
}

// Walks by index because a listener may add others, and the growing vector would invalidate
// iterators. A listener may also call SetLanguage: the inner round tells the listeners first, and
// the outer one then goes on with the newest current_, since it is read at each call.
void Localization::Notify() {
    ++notifying_;
    const size_t count = listeners_.size();   // listeners added meanwhile hear the next change
    for (size_t i = 0; i < count && i < listeners_.size(); ++i) {
        if (listeners_[i].listener) {
            const Listener listener = listeners_[i].listener;   // the slot may be cleared while it runs
            listener(current_);
        }
    }
    // Only the outermost round drops the emptied slots; erasing them in an inner one would shift
    // the indices the outer loop still uses.
    if (--notifying_ == 0) {
        std::erase_if(listeners_, [](const Slot& slot) { return !slot.listener; });
    }
}

}  // namespace ts
