/*
 * Seals a message text with a keyed hash and checks that seal on arrival. Each side draws a token
 * with FreshSealToken and sends it in a greeting; once both tokens are known, SealKeyOf makes the
 * shared key from them. BuildSealedDatagram then writes the mark, the hash in hex and the text,
 * and VerifySealedDatagram recomputes the hash over the received text and compares the digits.
 */
#include "twoplayer/wire/peer_seal.h"

#include "platform/net/endpoint.h"
#include "text/utf8.h"

#include <openssl/crypto.h>

#include <cstring>
#include <random>

#include <unistd.h>

namespace ts {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// b must lie between 1 and 63, since shifting a 64-bit value by 64 is undefined.
uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
    uint64_t v0, v1, v2, v3;
    void Round() {
        v0 += v1; v1 = Rotl(v1, 13); v1 ^= v0; v0 = Rotl(v0, 32);
        v2 += v3; v3 = Rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = Rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = Rotl(v1, 17); v1 ^= v2; v2 = Rotl(v2, 32);
    }
    // The word enters v3 before the two rounds and v0 after them; both peers must keep this order
    // or their hashes differ.
    void Absorb(uint64_t m) {
        v3 ^= m;
        Round();
        Round();
        v0 ^= m;
    }
};

uint64_t LittleEndian64(const unsigned char* p, size_t n) {
    uint64_t m = 0;
    // The first byte lands in the lowest bits whatever the byte order of the machine: bytes 01 02
    // give 0x0201. n may be 0 to 8.
    for (size_t i = 0; i < n; ++i) m |= static_cast<uint64_t>(p[i]) << (8 * i);
    return m;
}

void WriteHex(uint64_t value, char* out) {
    // Fills from the last digit backwards, so leading zeros are kept and exactly 16 characters are
    // written, with no terminator.
    for (int i = 15; i >= 0; --i) {
        out[i] = kHex[value & 0xf];
        value >>= 4;
    }
}

std::optional<uint64_t> ReadHex(std::string_view digits) {
    if (digits.size() != kSealTokenDigits) return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        int d = -1;
        // Only lower-case digits are accepted, matching what WriteHex produces.
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) return std::nullopt;
        value = (value << 4) | static_cast<uint64_t>(d);
    }
    return value;
}

}  // namespace

SealKey SealKeyOf(uint64_t ownToken, uint64_t peerToken) {
    // Sorting the tokens gives both peers the same key: with tokens 9 and 4, each side gets {4,
    // 9}.
    return ownToken < peerToken ? SealKey{ownToken, peerToken} : SealKey{peerToken, ownToken};
}

// SipHash-2-4 (a keyed hash made for short messages) of the text's bytes.
uint64_t SipHash24(const SealKey& key, std::string_view text) {
    SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull, key.k0 ^ 0x6c7967656e657261ull,
               key.k1 ^ 0x7465646279746573ull};
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) s.Absorb(LittleEndian64(p + i, 8));
    // The last word is absorbed even when no bytes are left over. At most seven remain, which
    // leaves the top byte free for the length: an 11-byte text puts three bytes low and 0x0b on
    // top.
    s.Absorb(LittleEndian64(p + i, n - i) | (static_cast<uint64_t>(n & 0xff) << 56));
    s.v2 ^= 0xff;
    for (int r = 0; r < 4; ++r) s.Round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

size_t BuildSealedDatagram(const SealKey& key, std::string_view text, std::span<char> out) {
    const size_t size = kSealLength + text.size();
    if (text.size() < 3 || size > out.size() || size > kMaxDatagram) return 0;
    out[0] = kSealMark;
    WriteHex(SipHash24(key, text), out.data() + 1);
    std::memcpy(out.data() + kSealLength, text.data(), text.size());
    return size;
}

bool LooksSealed(std::span<const char> datagram) {
    // Tests only size and mark, without a key, so a true result does not mean the seal is right.
    // VerifySealedDatagram relies on the size test before it subtracts kSealLength.
    return datagram.size() >= kSealLength + 3 && datagram.size() <= kMaxDatagram && datagram[0] == kSealMark;
}

std::optional<std::string_view> VerifySealedDatagram(const SealKey& key, std::span<const char> datagram) {
    if (!LooksSealed(datagram)) return std::nullopt;
    const std::string_view message(datagram.data() + kSealLength, datagram.size() - kSealLength);
    char expected[kSealTokenDigits];
    WriteHex(SipHash24(key, message), expected);
    if (CRYPTO_memcmp(expected, datagram.data() + 1, kSealTokenDigits) != 0) return std::nullopt;
    if (!IsValidUtf8(message)) return std::nullopt;
    return message;
}

std::string& BuildSealGreeting(std::string& out, uint64_t token) {
    // The code is that of a plain greeting; the token travels in its body.
    out.assign("000");
    out.push_back(kSealMark);
    char digits[kSealTokenDigits];
    WriteHex(token, digits);
    return out.append(digits, kSealTokenDigits);
}

std::optional<uint64_t> ParseSealGreeting(std::string_view body) {
    if (body.size() != 1 + kSealTokenDigits || body[0] != kSealMark) return std::nullopt;
    const auto token = ReadHex(body.substr(1));
    // Zero is refused because FreshSealToken never returns it.
    if (!token || *token == 0) return std::nullopt;
    return token;
}

uint64_t FreshSealToken() {
    uint64_t token = 0;
    while (token == 0) {
        // If getentropy fails, two draws fill the upper and lower 32 bits; a zero result from
        // either source is drawn again.
        if (getentropy(&token, sizeof token) != 0) token = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    }
    return token;
}

}  // namespace ts
