#pragma once
// The sealed peer envelope. The check code of the plain envelope is keyed with the build's secret,
// which ships in every copy of the game, so it proves nothing about the sender: anyone can write
// a datagram another phone takes from its opponent's address. Two phones of this game therefore
// each draw a random token and send it to the other in a greeting ("000k" + 16 hex digits, which
// a phone that knows only the plain envelope takes for a greeting and ignores). A forger who
// cannot read the datagrams sent to the phone it poses as never learns the token sent there, so
// cannot write what is keyed with both: a sealed datagram, 'k', the 16-hex-digit SipHash-2-4 of
// the message under the two tokens (the smaller first), then the message. A plain phone's check
// code never begins with 'k', so it drops sealed datagrams.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ts {

inline constexpr char kSealMark = 'k';
inline constexpr size_t kSealLength = 17;   // the mark and 16 hex digits
inline constexpr size_t kSealTokenDigits = 16;

struct SealKey {
    uint64_t k0 = 0, k1 = 0;
};
SealKey SealKeyOf(uint64_t ownToken, uint64_t peerToken);   // the same on both phones

uint64_t SipHash24(const SealKey& key, std::string_view text);

// The datagram of text into out; its length, or 0 when text is shorter than a message code or the
// datagram would not fit.
size_t BuildSealedDatagram(const SealKey& key, std::string_view text, std::span<char> out);
bool LooksSealed(std::span<const char> datagram);   // the mark and room for a tag and a code
// The message of a sealed datagram whose tag matches (a view into datagram).
std::optional<std::string_view> VerifySealedDatagram(const SealKey& key, std::span<const char> datagram);

// The greeting that hands over a token: "000k" + 16 lower-case hex digits.
std::string& BuildSealGreeting(std::string& out, uint64_t token);
std::optional<uint64_t> ParseSealGreeting(std::string_view body);   // the body after "000"

uint64_t FreshSealToken();   // from the system's secure source; never 0

}  // namespace ts
