#include "rooms/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace ts {

uint64_t SecureRandom64() {
    uint64_t value = 0;
    auto* p = reinterpret_cast<unsigned char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = ::getrandom(p + got, sizeof value - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
        else if (errno != EINTR) std::abort();   // predictable ids and seeds would be worse than no service
    }
    return value;
}

}  // namespace ts
