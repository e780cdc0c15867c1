/*
 * Puts a six-digit check code in front of a message text and checks it again on arrival. Both
 * directions run the same PeerCheckCode over the text joined with the secret, so a datagram passes
 * only when its code equals the one computed from the receiver's own keys. The message handed back
 * is the part of the datagram behind the code.
 */
#include "twoplayer/wire/peer_datagram.h"

#include "text/utf8.h"
#include "platform/net/endpoint.h"

#include <openssl/crypto.h>

#include <charconv>
#include <cstring>

namespace ts {
namespace {

uint32_t KeyedHash(const WireKeys& keys, std::string_view text) {
    const std::string& secret = keys.Secret();
    char joined[kMaxDatagram + kMaxSecretLength];
    // A text too long for the stack buffer is joined on the heap instead; the bytes hashed are the
    // same.
    if (text.size() + secret.size() > sizeof joined) return keys.Hash().Hash(std::string(text) + secret);
    std::memcpy(joined, text.data(), text.size());
    std::memcpy(joined + text.size(), secret.data(), secret.size());
    return keys.Hash().Hash(joined, text.size() + secret.size());
}

}  // namespace

void PeerCheckCode(const WireKeys& keys, std::string_view text, char (&out)[kCheckCodeLength]) {
    char digits[10];
    const auto end = std::to_chars(digits, digits + sizeof digits, KeyedHash(keys, text)).ptr;
    const auto length = static_cast<size_t>(end - digits);
    // A 32-bit hash has at most ten digits, so the buffer always suffices. 4294967295 keeps its
    // last six, 967295, while 42 is padded to 000042.
    if (length >= kCheckCodeLength) {
        std::memcpy(out, end - kCheckCodeLength, kCheckCodeLength);
    } else {
        const size_t pad = kCheckCodeLength - length;
        std::memset(out, '0', pad);
        std::memcpy(out + pad, digits, length);
    }
}

std::string PeerCheckCode(const WireKeys& keys, std::string_view text) {
    char code[kCheckCodeLength];
    PeerCheckCode(keys, text, code);
    return std::string(code, kCheckCodeLength);
}

size_t BuildPeerDatagram(const WireKeys& keys, std::string_view text, std::span<char> out) {
    const size_t size = kCheckCodeLength + text.size();
    if (text.size() < 3 || size > out.size() || size > kMaxDatagram) return 0;
    char code[kCheckCodeLength];
    PeerCheckCode(keys, text, code);
    std::memcpy(out.data(), code, kCheckCodeLength);
    std::memcpy(out.data() + kCheckCodeLength, text.data(), text.size());
    return size;
}

std::optional<std::string_view> VerifyPeerDatagram(const WireKeys& keys, std::span<const char> datagram) {
    // Checked first, because the subtraction below would wrap for a datagram shorter than the
    // code.
    if (datagram.size() < kMinPeerDatagram || datagram.size() > kMaxDatagram) return std::nullopt;
    const std::string_view message(datagram.data() + kCheckCodeLength, datagram.size() - kCheckCodeLength);
    char expected[kCheckCodeLength];
    PeerCheckCode(keys, message, expected);
    // The time this comparison takes does not depend on where the codes differ.
    if (CRYPTO_memcmp(expected, datagram.data(), kCheckCodeLength) != 0) return std::nullopt;
    if (!IsValidUtf8(message)) return std::nullopt;
    return message;
}

}  // namespace ts
