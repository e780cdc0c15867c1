#pragma once
// The label markup: <size=N>...</size>, <color=name|#RRGGBB[AA]>...</color>, <b>, <i>. A tag that
// is not one of these, or closes nothing, is shown as written.
#include "platform/engine/math.h"

#include "text/utf8.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct TextStyle {
    float size = 40;          // canvas units
    Color color = Color::White();
    bool bold = false, italic = false;
    bool operator==(const TextStyle&) const = default;
};

struct TextSpan {
    std::string text;         // UTF-8, may hold '\n'
    TextStyle style;
};

// Splits marked-up text into runs of one style, starting from `base`. Never fails.
std::vector<TextSpan> ParseMarkup(std::string_view markup, const TextStyle& base);
std::string StripMarkup(std::string_view markup);                  // the text a reader sees
std::optional<Color> ParseColorValue(std::string_view value);      // "red", "#ff0000", "#FF000080"

}  // namespace ts
