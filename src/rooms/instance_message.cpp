/*
 * Turns an instance message into one line of text and back, and names the channel it travels on.
 * The first word gives the kind and fixes the number of fields, three for "greet" and six for
 * "match". Formatting and parsing must change together, field by field, or instances will refuse
 * each other's messages.
 */
#include "rooms/instance_message.h"

#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"

#include <array>

namespace ts {
namespace {

// Splits on single spaces into exactly n fields; false for any other count.
template <size_t N>
bool SplitFields(std::string_view text, std::array<std::string_view, N>& fields) {
    // For N = 3, "greet A" ends at two fields and fails, while "greet A B C" still finds a space
    // after the third and leaves the loop. Two spaces in a row make an empty field. The fields are
    // views into the caller's text.
    size_t count = 0;
    while (count < N) {
        const size_t space = text.find(' ');
        fields[count++] = text.substr(0, space);
        if (space == std::string_view::npos) return count == N;
        text.remove_prefix(space + 1);
    }
    return false;   // more fields than expected
}

}  // namespace

std::string InstanceChannel(int instance) {
    return std::string(kRedisKeyPrefix) + "instance:" + std::to_string(instance);
}

// Fields go in unescaped: a space inside the seed would make seven fields, which the parser
// refuses.
std::string FormatInstanceMessage(const InstanceMessage& m) {
    if (m.kind == InstanceMessage::Kind::Greet)
        return "greet " + FormatEndpointText(m.to) + " " + FormatEndpointText(m.greet);
    return "match " + FormatEndpointText(m.to) + " " + std::to_string(m.pairing.myIndex) + " " + m.pairing.seed + " " +
           FormatEndpointText(m.pairing.listed[0]) + " " + FormatEndpointText(m.pairing.listed[1]);
}

std::optional<InstanceMessage> ParseInstanceMessage(std::string_view text) {
    // Checked before any splitting; exactly 512 bytes still pass.
    if (text.size() > kMaxInstanceMessage) return std::nullopt;
    InstanceMessage m;
    if (text.starts_with("greet ")) {
        std::array<std::string_view, 3> f;
        if (!SplitFields(text, f)) return std::nullopt;
        const auto to = ParseEndpointText(f[1]), greet = ParseEndpointText(f[2]);
        if (!to || !greet) return std::nullopt;
        m.kind = InstanceMessage::Kind::Greet;
        m.to = *to;
        m.greet = *greet;
        return m;
    }
    std::array<std::string_view, 6> f;
    if (!text.starts_with("match ") || !SplitFields(text, f)) return std::nullopt;
    const auto to = ParseEndpointText(f[1]), first = ParseEndpointText(f[4]), second = ParseEndpointText(f[5]);
    // The index is compared as text, so "01" or "2" is refused rather than converted.
    if (!to || !first || !second || (f[2] != "0" && f[2] != "1") || !IsSeedText(f[3])) return std::nullopt;
    // The kind is left at its default, Match.
    m.to = *to;
    m.pairing.myIndex = f[2] == "1" ? 1 : 0;
    m.pairing.seed = std::string(f[3]);
    m.pairing.listed[0] = *first;
    m.pairing.listed[1] = *second;
    return m;
}

}  // namespace ts
