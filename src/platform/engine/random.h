#pragma once
// The engine's seeded random generator: the same seed gives the same game.
#include <cstdint>

namespace ts {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    float Value();                            // uniform in [0, 1)
    int Range(int minInclusive, int maxExclusive);   // min when the range is empty
    float Range(float minInclusive, float maxInclusive);
    static float Perlin(float x, float y);    // smooth 2-D noise in [0, 1]

private:
    uint64_t Next();
    uint64_t state_ = 0, inc_ = 0;
};

}  // namespace ts
