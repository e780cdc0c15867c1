#pragma once
// Numbers on the two-player wire: decimal with "." whatever the locale, no group separators.
// Appenders write into a caller's string (reused, it allocates nothing once grown); parsers take
// the whole field and say nullopt for anything else, including NaN and infinities.
#include <optional>
#include <string>
#include <string_view>

namespace ts {

inline constexpr double kMaxWireMagnitude = 1e12;   // larger values are clamped before writing

void AppendInt(std::string& out, long long value);
void AppendF5(std::string& out, double value);        // "{0:F5}": 2.50000, -0.12346
void AppendGeneral(std::string& out, float value);    // shortest of up to 7 significant digits: 2.5, 0.1, 1e-05

std::optional<int> ParseInt(std::string_view field, int min, int max);   // decimal, optional '-', within [min, max]
std::optional<double> ParseDecimal(std::string_view field);              // finite decimal or exponent form
std::optional<float> ParseFloat(std::string_view field);                 // as above, and within float range

}  // namespace ts
