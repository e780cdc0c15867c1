#pragma once
// Random numbers from the system's secure source, for match seeds and room ids a guesser
// must not predict.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace ts {

uint64_t SecureRandom64();

// The same source drawn 64 numbers per system call, for a thread that needs one per request
// (a seed goes with every search the shared tables run). One thread only.
class SecureRandomPool {
public:
    uint64_t Next();

private:
    uint64_t values_[64] = {};
    size_t left_ = 0;
};

// A random source of its own pool, for RedisTables::Open and the like.
std::function<uint64_t()> PooledSecureRandom();

}  // namespace ts
