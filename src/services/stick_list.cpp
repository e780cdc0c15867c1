// Reading and writing the comma-framed unlocked-stick list.
#include "services/stick_list.h"

#include "services/text_parse.h"

#include <fmt/format.h>

namespace ts {

std::vector<std::string> ReadStickList(std::string_view text) {
    std::vector<std::string> entries;
    entries.emplace_back();
    size_t start = 0;
    if (!text.empty() && text.front() == ',') start = 1;
    while (start < text.size()) {
        const size_t comma = text.find(',', start);
        const std::string_view entry = text.substr(start, (comma == std::string_view::npos ? text.size() : comma) - start);
        // The first entry that is not an integer ends the reading, an empty one included:
        // ",0,x,5," gives "", "0", "". Empty text gives just the two framing entries.
        if (!ParseInt(entry)) break;
        entries.emplace_back(entry);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    entries.emplace_back();
    return entries;
}

bool StickListHas(std::string_view text, std::string_view entry) {
    // The commas are part of the search, so 5 is not found inside ",15,". An entry without its
    // closing comma is not found either: ",0,5" has 0 but not 5, though ReadStickList returns
    // both.
    return text.find(fmt::format(",{},", entry)) != std::string_view::npos;
}

bool StickListHas(std::string_view text, int stick) { return StickListHas(text, fmt::format("{}", stick)); }

void AppendToStickList(std::string& text, std::string_view entry) {
    if (text.empty() || text.back() != ',') text.push_back(',');   // keep the list comma-framed
    text.append(entry);
    text.push_back(',');
}

}  // namespace ts
