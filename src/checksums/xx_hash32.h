#pragma once
// The game's 32-bit hash: standard XXH32 with a seed fixed at construction. It sits on the
// layout path (hundreds of short keys per level build), so the whole hash is inline and reads
// its words with memcpy, without allocating.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ts {

class XxHash32 {
public:
    explicit XxHash32(uint32_t seed) : seed_(seed) {}

    uint32_t Seed() const { return seed_; }
    uint32_t Hash(const void* data, size_t len) const;                          // XXH32 of the bytes
    uint32_t Hash(std::string_view text) const { return Hash(text.data(), text.size()); }   // of the UTF-8 bytes

private:
    static constexpr uint32_t kP1 = 0x9E3779B1u, kP2 = 0x85EBCA77u, kP3 = 0xC2B2AE3Du,
                              kP4 = 0x27D4EB2Fu, kP5 = 0x165667B1u;

    static uint32_t Rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
    static uint32_t Read32(const unsigned char* p) {   // little-endian word
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
        return v;
    }
    static uint32_t Round(uint32_t acc, uint32_t input) { return Rotl(acc + input * kP2, 13) * kP1; }
    static uint32_t Stripes(const unsigned char*& p, const unsigned char* limit, uint32_t seed);
    static uint32_t Avalanche(uint32_t h) {
        h ^= h >> 15;
        h *= kP2;
        h ^= h >> 13;
        h *= kP3;
        h ^= h >> 16;
        return h;
    }

    uint32_t seed_;
};

// Four accumulators over 16-byte stripes; p is left at the first byte not consumed.
inline uint32_t XxHash32::Stripes(const unsigned char*& p, const unsigned char* limit, uint32_t seed) {
    uint32_t v1 = seed + kP1 + kP2, v2 = seed + kP2, v3 = seed, v4 = seed - kP1;
    do {
        v1 = Round(v1, Read32(p));
        v2 = Round(v2, Read32(p + 4));
        v3 = Round(v3, Read32(p + 8));
        v4 = Round(v4, Read32(p + 12));
        p += 16;
    } while (p <= limit);
    return Rotl(v1, 1) + Rotl(v2, 7) + Rotl(v3, 12) + Rotl(v4, 18);
}

inline uint32_t XxHash32::Hash(const void* data, size_t len) const {
    const auto* p = static_cast<const unsigned char*>(data);
    const unsigned char* const end = p + len;
    uint32_t h = len >= 16 ? Stripes(p, end - 16, seed_) : seed_ + kP5;
    h += static_cast<uint32_t>(len);
    for (; end - p >= 4; p += 4) h = Rotl(h + Read32(p) * kP3, 17) * kP4;
    for (; p < end; ++p) h = Rotl(h + *p * kP5, 11) * kP1;
    return Avalanche(h);
}

}  // namespace ts
