#pragma once
// A property that does not hold stops the fuzzer with the reason and keeps the input as a crash.
#include <cstdio>
#include <cstdlib>

#define TS_FUZZ_CHECK(cond, why)                                                       \
    do {                                                                               \
        if (!(cond)) {                                                                 \
            std::fprintf(stderr, "property broken at %s:%d: %s\n", __FILE__, __LINE__, why); \
            std::abort();                                                              \
        }                                                                              \
    } while (0)
