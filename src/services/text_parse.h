#pragma once
// The small text parsers the game's saved and received texts need: a whole decimal integer and a
// comma-separated list. Locale-free (std::from_chars).
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace ts {

// The whole text as a decimal int (optional '-'); nothing for an empty, partial or too-large text.
inline std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Every comma-separated part, empty ones included: "a,,b," gives "a", "", "b", "".
inline std::vector<std::string_view> SplitCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == ',') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

}  // namespace ts
