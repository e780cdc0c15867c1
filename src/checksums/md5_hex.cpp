// MD5 of a text as hex digits, with one hasher per thread: the forms every build shares. The
// digest itself is md5_digest_openssl.cpp on the desktop and md5_digest_gnulib.cpp in the browser.
#include "checksums/md5_hex.h"

#include <algorithm>
#include <iterator>

namespace ts {

void Md5Hasher::ToHex(const unsigned char* digest, char (&out)[kMd5HexLength]) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned i = 0; i < 16; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
}

std::string Md5Hasher::Hex(std::string_view text) {
    char hex[kMd5HexLength];
    HexInto({text}, hex);
    return std::string(hex, sizeof hex);
}

std::string_view Md5Hasher::Hex(std::string_view text, Md5HexBuffer& out) {
    char digits[kMd5HexLength];
    HexInto({text}, digits);
    std::copy(std::begin(digits), std::end(digits), out.begin());
    out[kMd5HexLength] = '\0';
    return {out.data(), kMd5HexLength};
}

namespace {
Md5Hasher& ThreadHasher() {
    thread_local Md5Hasher hasher;   // a reusable context, no game state
    return hasher;
}
}  // namespace

std::string Md5Hex(std::string_view text) { return ThreadHasher().Hex(text); }

std::string_view Md5Hex(std::string_view text, Md5HexBuffer& out) { return ThreadHasher().Hex(text, out); }

void Md5HexInto(std::initializer_list<std::string_view> parts, char (&out)[kMd5HexLength]) {
    ThreadHasher().HexInto(parts, out);
}

}  // namespace ts
