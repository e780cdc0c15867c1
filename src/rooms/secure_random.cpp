// Numbers from getrandom(), one at a time or 64 per call.
#include "rooms/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace ts {
namespace {

void Fill(void* into, size_t size) {
    auto* p = static_cast<unsigned char*>(into);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::getrandom(p + got, size - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
        else if (errno != EINTR) std::abort();   // predictable ids and seeds would be worse than no service
    }
}

}  // namespace

uint64_t SecureRandom64() {
    uint64_t value = 0;
    Fill(&value, sizeof value);
    return value;
}

uint64_t SecureRandomPool::Next() {
    if (left_ == 0) {
        Fill(values_, sizeof values_);   // 512 bytes, nearly always in one call
        left_ = std::size(values_);
    }
    const uint64_t v = values_[--left_];
    values_[left_] = 0;   // a number handed out is not kept
    return v;
}

std::function<uint64_t()> PooledSecureRandom() {
    return [pool = std::make_shared<SecureRandomPool>()] { return pool->Next(); };
}

}  // namespace ts
