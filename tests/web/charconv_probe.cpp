// Prints floating-point numbers through to_chars and reads texts back through from_chars, one
// line each. Built natively and for node, the two outputs must be the same: the web toolchain's
// library gets these from web/compat/charconv, and the saves and the wire depend on them.
#include <charconv>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace {

void Show(const char* out, std::to_chars_result r) {
    if (r.ec == std::errc::value_too_large) std::printf("too large");
    else std::printf("%.*s", static_cast<int>(r.ptr - out), out);
}

template <class T>
void Print(T v) {
    char out[64];
    Show(out, std::to_chars(out, out + sizeof out, v));
    std::printf(" | ");
    Show(out, std::to_chars(out, out + sizeof out, v, std::chars_format::fixed, 5));
    std::printf(" | ");
    Show(out, std::to_chars(out, out + sizeof out, v, std::chars_format::general, 7));
    std::printf(" | ");
    Show(out, std::to_chars(out, out + 3, v));
    std::printf("\n");
}

template <class T>
void Read(std::string_view text) {
    T v = -1;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    char out[64];
    const auto p = std::to_chars(out, out + sizeof out, v);
    const char* ec = r.ec == std::errc{} ? "ok" : r.ec == std::errc::invalid_argument ? "invalid" : "out of range";
    std::printf("\"%.*s\" -> %.*s, read %d, %s\n", static_cast<int>(text.size()), text.data(),
                static_cast<int>(p.ptr - out), out, static_cast<int>(r.ptr - text.data()), ec);
}

}  // namespace

int main() {
    for (float v : {0.f, -0.f, 1.f, 0.1f, 1.5f, -2.25f, 3.14159274f, 1e-7f, 123456792.f, 1e30f, 0.3f, 60.f, 0.016666668f})
        Print(v);
    for (double v : {0.0, 0.1, 1.0 / 3, 2.5e-5, 1e21, 123456.789, -7.0, 1e100, 5e-324})
        Print(v);
    for (std::string_view t : {"1.5", "-0.25", "  3", "+3", ".5", "5.", "1e3", "1e", "1e+", "0x10", "inf", "-Infinity", "nan",
                               "nan(12)", "abc", "", "-", "1e999", "1e-999", "12.5xyz", "007", "3.4028236e38"})
        Read<float>(t);
    for (std::string_view t : {"0.1", "1e308", "2e308", "4.9e-324", "123456789012345678901234567890", "-1.5e-3"})
        Read<double>(t);
    return 0;
}
