#include "twoplayer/wire/wire_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ts {
namespace {

// Non-finite values never go out (the other side could not parse them back); negative zero
// is written as zero so equal values always give equal texts.
double WireValue(double value) {
    if (!std::isfinite(value) || value == 0) return 0;
    if (value > kMaxWireMagnitude) return kMaxWireMagnitude;
    if (value < -kMaxWireMagnitude) return -kMaxWireMagnitude;
    return value;
}

}  // namespace

void AppendInt(std::string& out, long long value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void AppendF5(std::string& out, double value) {
    char buffer[40];   // 13 integer digits at most after clamping, a sign, a point, 5 decimals
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, WireValue(value), std::chars_format::fixed, 5).ptr;
    // Rounding can turn a tiny negative into "-0.00000"; the wire has one zero.
    if (end - buffer == 8 && std::string_view(buffer, 8) == "-0.00000") {
        out.append("0.00000");
        return;
    }
    out.append(buffer, end);
}

namespace {

// 10^-32 .. 10^51: every scale a float's seven significant digits can need.
constexpr int kLowestPow10 = -32;
constexpr double kPow10[] = {
    1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19,
    1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
    1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,
    1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,
    1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,
    1e38,  1e39,  1e40,  1e41,  1e42,  1e43,  1e44,  1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51};
double Pow10(int e) { return kPow10[e - kLowestPow10]; }

// The digits and decimal exponent of a float rounded to seven significant digits, in double
// arithmetic: the scaled value is within about 1e-9 of the exact one, so rounding it is exact
// unless it sits within 1e-6 of a tie; those rare values go to the library's exact path.
bool SevenDigits(float value, long& digits, int& exponent) {
    const double a = std::fabs(static_cast<double>(value));
    if (a < 1e-30) return false;   // the tiniest floats and subnormals: the exact path
    // log10 from the binary exponent (log10(2) ~ 78913 / 2^18), corrected against the table.
    const int binary = std::ilogb(a);
    int e = (binary * 78913) >> 18;
    if (a < Pow10(e)) --e;
    if (a >= Pow10(e + 1)) ++e;
    const double scaled = a * Pow10(6 - e);
    const auto whole = static_cast<long>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) < 1e-6) return false;
    digits = whole + (fraction > 0.5 ? 1 : 0);
    if (digits >= 10000000) digits /= 10, ++e;
    exponent = e;
    return true;
}

// %.7g layout of digits (seven of them) at exponent: fixed for -4 <= exponent < 7, else
// d.ddddde+XX; trailing zeros and a bare point are dropped.
char* LayOutGeneral(char* p, bool negative, long digits, int exponent) {
    char d[7];
    for (int i = 6; i >= 0; --i, digits /= 10) d[i] = static_cast<char>('0' + digits % 10);
    int last = 6;
    while (last > 0 && d[last] == '0') --last;
    if (negative) *p++ = '-';
    if (exponent >= -4 && exponent < 7) {
        if (exponent < 0) {
            *p++ = '0', *p++ = '.';
            for (int i = -1; i > exponent; --i) *p++ = '0';
            for (int i = 0; i <= last; ++i) *p++ = d[i];
        } else {
            for (int i = 0; i <= exponent; ++i) *p++ = d[i];
            if (last > exponent) {
                *p++ = '.';
                for (int i = exponent + 1; i <= last; ++i) *p++ = d[i];
            }
        }
        return p;
    }
    *p++ = d[0];
    if (last > 0) {
        *p++ = '.';
        for (int i = 1; i <= last; ++i) *p++ = d[i];
    }
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) *p++ = '0';
    return std::to_chars(p, p + 3, magnitude).ptr;
}

}  // namespace

void AppendGeneral(std::string& out, float value) {
    char buffer[32];
    const float v = static_cast<float>(WireValue(value));
    long digits = 0;
    int exponent = 0;
    char* end;
    if (v == 0) {
        buffer[0] = '0';
        end = buffer + 1;
    } else if (SevenDigits(v, digits, exponent)) {
        end = LayOutGeneral(buffer, v < 0, digits, exponent);
    } else {
        end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 7).ptr;
    }
    out.append(buffer, end);
}

std::optional<int> ParseInt(std::string_view field, int min, int max) {
    long long value = 0;
    const char* last = field.data() + field.size();
    const auto [end, ec] = std::from_chars(field.data(), last, value);
    if (field.empty() || ec != std::errc() || end != last || value < min || value > max) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<double> ParseDecimal(std::string_view field) {
    // from_chars would take "inf" and "nan"; a wire number starts with a digit, '-' or '.'.
    if (field.empty() || field.size() > 64) return std::nullopt;
    const char first = field[0] == '-' && field.size() > 1 ? field[1] : field[0];
    if (!(first >= '0' && first <= '9') && first != '.') return std::nullopt;
    double value = 0;
    const char* last = field.data() + field.size();
    const auto [end, ec] = std::from_chars(field.data(), last, value, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view field) {
    const auto value = ParseDecimal(field);
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*value);
}

}  // namespace ts
