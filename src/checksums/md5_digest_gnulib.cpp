// The MD5 digest through gnulib's md5.c, for the browser build, which has no libcrypto.
#include "checksums/md5_hex.h"

#define restrict __restrict   // md5.h is C99; C++ spells the qualifier this way
#include <md5.h>
#undef restrict

namespace ts {

struct Md5Hasher::State {
    md5_ctx ctx;
};

Md5Hasher::Md5Hasher() : state_(new State{}) {}

Md5Hasher::~Md5Hasher() { delete state_; }

void Md5Hasher::HexInto(std::initializer_list<std::string_view> parts, char (&out)[kMd5HexLength]) {
    unsigned char digest[16];
    md5_init_ctx(&state_->ctx);
    for (std::string_view part : parts) md5_process_bytes(part.data(), part.size(), &state_->ctx);
    md5_finish_ctx(&state_->ctx, digest);
    ToHex(digest, out);
}

}  // namespace ts
