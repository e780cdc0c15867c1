// MD5 of a text as hex digits through gnulib's md5.c, for the browser build, which has no libcrypto.
#include "checksums/md5_hex.h"

#define restrict __restrict   // md5.h is C99; C++ spells the qualifier this way
#include <md5.h>
#undef restrict

#include <algorithm>
#include <iterator>

namespace ts {

struct Md5Hasher::State {
    md5_ctx ctx;
};

Md5Hasher::Md5Hasher() : state_(new State{}) {}

Md5Hasher::~Md5Hasher() { delete state_; }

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

void Md5Hasher::HexInto(std::initializer_list<std::string_view> parts, char (&out)[kMd5HexLength]) {
    unsigned char digest[16];
    md5_init_ctx(&state_->ctx);
    for (std::string_view part : parts) md5_process_bytes(part.data(), part.size(), &state_->ctx);
    md5_finish_ctx(&state_->ctx, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned i = 0; i < 16; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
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
