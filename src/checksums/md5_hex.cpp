// MD5 of a text as hex digits through libcrypto, with one context reused.
#include "checksums/md5_hex.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace ts {

struct Md5Hasher::State {
    EVP_MD_CTX* ctx;
    EVP_MD* md5;
};

Md5Hasher::Md5Hasher() : state_(new State{EVP_MD_CTX_new(), EVP_MD_fetch(nullptr, "MD5", nullptr)}) {
    if (!state_->ctx || !state_->md5) std::abort();   // libcrypto without MD5 cannot run this game at all
}

Md5Hasher::~Md5Hasher() {
    EVP_MD_free(state_->md5);
    EVP_MD_CTX_free(state_->ctx);
    delete state_;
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

void Md5Hasher::HexInto(std::initializer_list<std::string_view> parts, char (&out)[kMd5HexLength]) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_MD_CTX* ctx = state_->ctx;
    bool ok = EVP_DigestInit_ex(ctx, state_->md5, nullptr) == 1;
    for (std::string_view part : parts) ok = ok && EVP_DigestUpdate(ctx, part.data(), part.size()) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &size) == 1 && size == 16;
    if (!ok) std::abort();   // MD5 over memory has no failure mode short of a broken library
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned i = 0; i < 16; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
}

namespace {
Md5Hasher& ThreadHasher() {
    thread_local Md5Hasher hasher;   // a reusable libcrypto context, no game state
    return hasher;
}
}  // namespace

std::string Md5Hex(std::string_view text) { return ThreadHasher().Hex(text); }

std::string_view Md5Hex(std::string_view text, Md5HexBuffer& out) { return ThreadHasher().Hex(text, out); }

void Md5HexInto(std::initializer_list<std::string_view> parts, char (&out)[kMd5HexLength]) {
    ThreadHasher().HexInto(parts, out);
}

}  // namespace ts
