#pragma once
// UTF-8 as the game's texts need it: step through code points, append them, drop the last one,
// and a strict check for text that arrives from outside.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ts {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point at s[i]; i moves past it. A malformed or cut-short sequence moves i by one byte
// and reads as U+FFFD, with `valid` (when given) set to false.
inline char32_t NextCodePoint(std::string_view s, size_t& i, bool* valid = nullptr) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra;
    char32_t cp;
    if (c < 0x80) {
        extra = 0, cp = c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07;
    } else {
        extra = -1, cp = 0;
    }
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
        const unsigned char cc = byte(i + static_cast<size_t>(k));
        ok = (cc & 0xC0) == 0x80;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (valid) *valid = ok;
    if (!ok) {
        ++i;
        return kReplacementCharacter;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

inline void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Removes the last code point (a backspace in a text field).
inline void EraseLastUtf8(std::string& s) {
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

// Strict check for text from outside: well-formed sequences only, no overlong forms, no
// surrogates, nothing above U+10FFFF. ASCII runs are checked a byte at a time without decoding.
inline bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        if (i + 8 <= s.size()) {   // eight ASCII bytes at once: datagrams are almost all ASCII
            uint64_t word;
            std::memcpy(&word, s.data() + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t start = i;
        bool valid = false;
        const char32_t cp = NextCodePoint(s, i, &valid);
        if (!valid) return false;
        const size_t length = i - start;
        const char32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    }
    return true;
}

}  // namespace ts
