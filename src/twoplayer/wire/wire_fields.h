#pragma once
// Splitting wire texts into fields without allocating: views into the text, counted and bounded.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace ts {

// The first N-1 fields up to sep, and the rest (which may hold sep) as the last.
template <size_t N>
std::optional<std::array<std::string_view, N>> SplitLeading(std::string_view text, char sep) {
    std::array<std::string_view, N> fields;
    size_t start = 0;
    for (size_t i = 0; i + 1 < N; ++i) {
        const size_t at = text.find(sep, start);
        if (at == std::string_view::npos) return std::nullopt;
        fields[i] = text.substr(start, at - start);
        start = at + 1;
    }
    fields[N - 1] = text.substr(start);
    return fields;
}

// Exactly N fields separated by sep; nullopt for fewer or more.
template <size_t N>
std::optional<std::array<std::string_view, N>> SplitExactly(std::string_view text, char sep) {
    auto fields = SplitLeading<N>(text, sep);
    if (fields && (*fields)[N - 1].find(sep) != std::string_view::npos) return std::nullopt;
    return fields;
}

// Calls each(entry) for every entry of a list whose entries are each followed by term ("a|b|").
// False, after no call or some, when the text does not end in term or holds an empty entry or
// more than maxEntries; callers parse into scratch and keep it only on true.
template <class Each>
bool ForEachTerminated(std::string_view text, char term, size_t maxEntries, Each&& each) {
    if (text.empty() || text.back() != term) return false;
    size_t count = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t at = text.find(term, start);
        if (at == start || ++count > maxEntries) return false;
        if (!each(text.substr(start, at - start))) return false;
        start = at + 1;
    }
    return true;
}

}  // namespace ts
