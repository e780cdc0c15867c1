#pragma once
// Sums over values that came from save files. Anyone can write a save file with a valid checksum,
// so such a value may sit at either end of int: these stop there instead of overflowing.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace ts {

constexpr int SaturatingAdd(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace ts
