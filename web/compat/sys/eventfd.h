// The web toolchain declares eventfd but its library has none: here it fails as an unsupported
// call would. The browser has no UDP either, and its backend never opens a receive loop.
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>

typedef uint64_t eventfd_t;
#define EFD_SEMAPHORE 1
#define EFD_CLOEXEC O_CLOEXEC
#define EFD_NONBLOCK O_NONBLOCK

static inline int eventfd(unsigned int, int) {
    errno = ENOSYS;
    return -1;
}
