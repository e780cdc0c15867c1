#pragma once
// The peer envelope: PeerCheckCode(t) (six decimal digits) followed by the message text t.
// Built and verified in caller buffers: position messages go out twenty times a second.
#include "twoplayer/wire/wire_keys.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ts {

inline constexpr size_t kCheckCodeLength = 6;
inline constexpr size_t kMinPeerDatagram = kCheckCodeLength + 3;   // check code and a bare message code

// HashText(text + secret) in decimal, left-padded with '0' to six digits, its last six kept.
void PeerCheckCode(const WireKeys& keys, std::string_view text, char (&out)[kCheckCodeLength]);
std::string PeerCheckCode(const WireKeys& keys, std::string_view text);

// Writes the datagram of text into out; its length, or 0 when text is shorter than a message
// code or the datagram would not fit out or kMaxDatagram.
size_t BuildPeerDatagram(const WireKeys& keys, std::string_view text, std::span<char> out);

// The message of a datagram whose check code matches (a view into datagram); nullopt for one
// shorter than 9 or longer than kMaxDatagram bytes, not UTF-8, or with a wrong check code.
std::optional<std::string_view> VerifyPeerDatagram(const WireKeys& keys, std::span<const char> datagram);

}  // namespace ts
