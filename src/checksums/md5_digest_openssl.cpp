// The MD5 digest through libcrypto, one context reused (the desktop's).
#include "checksums/md5_hex.h"

#include <openssl/evp.h>

#include <cstdlib>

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

void Md5Hasher::HexInto(std::initializer_list<std::string_view> parts, char (&out)[kMd5HexLength]) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_MD_CTX* ctx = state_->ctx;
    bool ok = EVP_DigestInit_ex(ctx, state_->md5, nullptr) == 1;
    for (std::string_view part : parts) ok = ok && EVP_DigestUpdate(ctx, part.data(), part.size()) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &size) == 1 && size == 16;
    if (!ok) std::abort();   // MD5 over memory has no failure mode short of a broken library
    ToHex(digest, out);
}

}  // namespace ts
