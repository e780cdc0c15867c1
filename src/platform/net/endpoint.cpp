// IPv4 endpoints and their dotted text.
#include "platform/net/endpoint.h"

#include <charconv>

namespace ts {

std::optional<uint32_t> ParseIPv4(std::string_view dotted) {
    uint32_t address = 0;
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        // The last part takes all the remaining text, so in "1.2.3.4.5" it is "4.5", where
        // from_chars stops at the dot and the end check refuses it.
        const size_t dot = part < 3 ? dotted.find('.', start) : dotted.size();
        if (dot == std::string_view::npos) return std::nullopt;
        const std::string_view digits = dotted.substr(start, dot - start);
        if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size() || value > 255) return std::nullopt;
        address = (address << 8) | value;
        start = dot + 1;
    }
    return address;
}

size_t FormatIPv4(uint32_t address, char* out) {
    char* p = out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        p = std::to_chars(p, out + 16, (address >> shift) & 0xFFu).ptr;
        if (shift) *p++ = '.';
    }
    return static_cast<size_t>(p - out);
}

std::string FormatIPv4(uint32_t address) {
    char text[16];
    return std::string(text, FormatIPv4(address, text));
}

}  // namespace ts
