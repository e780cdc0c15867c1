// The text form of the key-value store file.
#include "platform/store/store_format.h"

#include <charconv>
#include <type_traits>
#include <system_error>
#include <vector>

namespace ts {
namespace {

constexpr std::string_view kHeaderTag = "TAPSPHERE-STORE";
constexpr std::string_view kTrailerTag = "END";
constexpr char kHex[] = "0123456789abcdef";

template <class T>
std::string NumberText(T value) {
    // 64 characters exceed the longest int, shortest-form float or 64-bit count, so to_chars
    // cannot run out of room and its error code is not looked at.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// The whole text must be the number: "12x" or "" is not 12.
template <class T>
std::optional<T> ParseNumber(std::string_view text, int base = 10) {
    T value{};
    std::from_chars_result res;
    // The floating-point from_chars takes a format where the integer one takes a base, so base
    // goes only to the other branch, and if constexpr keeps the unsuitable call from being
    // compiled.
    if constexpr (std::is_floating_point_v<T>) res = std::from_chars(text.data(), text.data() + text.size(), value);
    else res = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars reports success even when it stops early, so the end pointer has to be compared
    // as well. A number out of range, such as 3000000000 for an int, fails through res.ec.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Fills from the last digit backwards, four bits at a time, so the width is 16 whatever the value:
// 0x2f becomes fourteen zeros and then 2f. CheckTrailer refuses any other width.
std::string Hex64(uint64_t v) {
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kHex[v & 0xf];
    return out;
}

// Empty parts are kept: two separators in a row give an empty part between them, and an empty line
// gives one empty part. Callers can therefore check the part count to notice a missing or extra
// tab. The parts are views into the caller's text and must not outlive it.
std::vector<std::string_view> Split(std::string_view line, char sep) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = line.find(sep, start);
        parts.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The letters follow the order of StoreValue's alternatives: index 0 (int) gives i, 1 (float)
// gives f and 2 (string) gives s. Reordering the variant would change the tags written, and
// ParseValue has to accept the same letters.
char TypeTag(const StoreValue& v) { return "ifs"[v.index()]; }

// Fills out when text is a valid value of the tagged type.
bool ParseValue(char tag, std::string_view text, StoreValue& out) {
    if (tag == 'i') {
        const auto v = ParseNumber<int>(text);
        if (v) out = *v;
        return v.has_value();
    }
    if (tag == 'f') {
        const auto v = ParseNumber<float>(text);
        if (v) out = *v;
        return v.has_value();
    }
    if (tag == 's') {
        auto v = UnescapeStoreField(text);
        if (v) out = std::move(*v);
        return v.has_value();
    }
    return false;
}

// One "tag<TAB>key<TAB>value" line into values; false when it is malformed or a repeat.
bool DecodeRecord(std::string_view line, StoreValues& values) {
    // Splitting comes before unescaping. A tab inside a key or value is stored as a backslash and
    // a t, so a raw tab can only be a separator.
    const auto parts = Split(line, '\t');
    if (parts.size() != 3 || parts[0].size() != 1) return false;
    auto key = UnescapeStoreField(parts[1]);
    StoreValue value;
    if (!key || !ParseValue(parts[0][0], parts[2], value)) return false;
    return values.emplace(std::move(*key), std::move(value)).second;
}

// "END<TAB>count<TAB>checksum" checked against the body it closes; the record count when it holds.
std::optional<size_t> CheckTrailer(std::string_view trailer, std::string_view body) {
    const auto parts = Split(trailer, '\t');
    if (parts.size() != 3 || parts[0] != kTrailerTag || parts[2].size() != 16) return std::nullopt;
    const auto count = ParseNumber<uint64_t>(parts[1]);
    const auto sum = ParseNumber<uint64_t>(parts[2], 16);
    // The sum covers the body's exact bytes, header and newlines included, just as EncodeStore
    // computed it.
    if (!count || !sum || *sum != Fnv1a64(body)) return std::nullopt;
    return static_cast<size_t>(*count);
}

std::string HeaderLine() { return std::string(kHeaderTag) + '\t' + NumberText(kStoreFormatVersion) + '\n'; }

// The records after a header line of a version this build reads.
std::optional<std::string_view> RecordsAfterHeader(std::string_view body) {
    const size_t end = body.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const auto parts = Split(body.substr(0, end), '\t');
    // The optional from ParseNumber equals the version only when it holds that very number, so
    // unreadable version text is refused by the same test as a different version.
    if (parts.size() != 2 || parts[0] != kHeaderTag || ParseNumber<int>(parts[1]) != kStoreFormatVersion)
        return std::nullopt;
    return body.substr(end + 1);
}

}  // namespace

// The product wraps modulo 2^64, as the algorithm expects. Bytes are taken as unsigned char so
// that those from 0x80 up are not sign-extended into the high bits. Files already written carry
// this sum, so changing any step would make DecodeStore refuse them.
uint64_t Fnv1a64(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string EscapeStoreField(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (unsigned char c : raw) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\0': out += "\\0"; break;
            default:
                // The remaining control characters get two hex digits, so byte 0x1b is written as
                // \x1b. Bytes from 0x80 up pass through, which leaves UTF-8 text as it is.
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xf];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

std::optional<std::string> UnescapeStoreField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t' || c == '\n') return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '0': out += '\0'; break;
            case 'x': {
                // Here i is at the x, so i + 2 is the second digit's index: for \x1b alone the
                // length is 4 and i is 1, and 3 < 4 holds. Without the bound, substr would return
                // a lone digit at the end of the text and it would parse.
                const auto byte = i + 2 < text.size() ? ParseNumber<unsigned>(text.substr(i + 1, 2), 16) : std::nullopt;
                if (!byte) return std::nullopt;
                out += static_cast<char>(*byte);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

std::string FormatStoreValue(const StoreValue& value) {
    if (const int* i = std::get_if<int>(&value)) return NumberText(*i);
    if (const float* f = std::get_if<float>(&value)) return NumberText(*f);
    return std::get<std::string>(value);
}

// The map is walked in key order, so equal contents give identical bytes.
std::string EncodeStore(const StoreValues& values) {
    std::string body = HeaderLine();
    for (const auto& [key, value] : values) {
        body += TypeTag(value);
        body += '\t';
        body += EscapeStoreField(key);
        body += '\t';
        body += EscapeStoreField(FormatStoreValue(value));
        body += '\n';
    }
    const std::string trailer = std::string(kTrailerTag) + '\t' + NumberText(values.size()) + '\t' + Hex64(Fnv1a64(body));
    return body + trailer + '\n';
}

std::optional<StoreValues> DecodeStore(std::string_view file) {
    if (file.size() < 2 || file.back() != '\n') return std::nullopt;   // a cut-off file loses its last newline
    // The search starts just before the final newline, so it finds the one that ends the body, and
    // the trailer begins after it. The two-byte minimum above keeps size() - 2 from wrapping.
    const size_t trailer_start = file.rfind('\n', file.size() - 2) + 1;   // npos + 1 == 0
    const std::string_view body = file.substr(0, trailer_start);
    const auto count = CheckTrailer(file.substr(trailer_start, file.size() - 1 - trailer_start), body);
    auto records = count ? RecordsAfterHeader(body) : std::nullopt;
    if (!records) return std::nullopt;

    StoreValues values;
    while (!records->empty()) {   // the body ends in a newline, so every record has one
        const size_t end = records->find('\n');
        if (!DecodeRecord(records->substr(0, end), values)) return std::nullopt;
        records->remove_prefix(end + 1);
    }
    // A repeated key has already failed in DecodeRecord, so the map's size is the number of record
    // lines read.
    if (values.size() != *count) return std::nullopt;
    return values;
}

}  // namespace ts
