// The one libcrypto call the wire makes, for the web build that has no libcrypto: a comparison
// whose time does not depend on where the bytes differ, so a tag cannot be guessed byte by byte.
#pragma once
#include <stddef.h>

static inline int CRYPTO_memcmp(const void* a, const void* b, size_t length) {
    const volatile unsigned char* x = (const volatile unsigned char*)a;
    const volatile unsigned char* y = (const volatile unsigned char*)b;
    unsigned char diff = 0;
    for (size_t i = 0; i < length; ++i) diff |= (unsigned char)(x[i] ^ y[i]);
    return diff;
}
