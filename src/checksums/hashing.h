#pragma once
// The game's keyed numbers: the text hash every copy agrees on, the three check digits of
// key-store records, and the draws of distinct integers behind level layouts and stick order.
#include "build_settings/build_settings.h"
#include "checksums/xx_hash32.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ts {

class Hashing {
public:
    explicit Hashing(const BuildSettings& settings);

    uint32_t HashText(std::string_view text) const { return hash_.Hash(text); }   // XXH32, build seed
    std::string CheckDigits(std::string_view text) const;                          // 3 characters, see below
    std::vector<int> PickDistinctHashed(int min, int max, int count, std::string_view key) const;
    const std::string& RecordSalt() const { return recordSalt_; }

private:
    XxHash32 hash_;
    std::string recordSalt_;
};

// The one instance built from DefaultBuildSettings(); the free functions below go through it.
const Hashing& GameHashing();

uint32_t HashText(std::string_view text);
// First 3 characters of the unsigned decimal of HashText(text + recordSalt). A hash below 100
// has fewer digits; it is left-padded with '0' ("007", "042") so readers always get three
// characters, and a padded value can never equal an unpadded one (those never start with '0').
std::string CheckDigits(std::string_view text);
// count distinct integers of min..max in draw order; draw j takes HashText(key + " mId " + j).
std::vector<int> PickDistinctHashed(int min, int max, int count, std::string_view key);

namespace detail {
// Partial Fisher-Yates over min..max: draw(j, remaining) gives the pick index r for draw j, reduced
// into 0..remaining-1 here. count <= 0 or an empty range gives nothing; count is capped by the span.
template <class Draw>
std::vector<int> PartialFisherYates(int min, int max, int count, Draw&& draw);
std::vector<int> PartialFisherYatesSparse(int min, int max, int count,
                                          uint64_t (*draw)(void*, int, int64_t), void* ctx);
}  // namespace detail

// Same draw with a uniform random source: rng(n) returns an int in [0, n).
template <class Rng>
std::vector<int> PickDistinct(int min, int max, int count, Rng&& rng) {
    return detail::PartialFisherYates(min, max, count, [&](int, int64_t remaining) {
        return static_cast<uint64_t>(static_cast<int64_t>(rng(static_cast<int>(remaining))));
    });
}

namespace detail {
inline constexpr int64_t kDensePoolLimit = 1 << 16;   // larger spans keep only the moved entries

template <class Draw>
std::vector<int> PartialFisherYates(int min, int max, int count, Draw&& draw) {
    const int64_t span = static_cast<int64_t>(max) - min + 1;
    if (count <= 0 || span <= 0) return {};
    const int n = static_cast<int>(count < span ? count : span);
    if (span > kDensePoolLimit) {
        using D = std::remove_reference_t<Draw>;
        auto thunk = [](void* c, int j, int64_t remaining) -> uint64_t {
            return static_cast<uint64_t>((*static_cast<D*>(c))(j, remaining));
        };
        return PartialFisherYatesSparse(min, max, n, thunk, const_cast<void*>(static_cast<const void*>(&draw)));
    }
    std::vector<int> pool(static_cast<size_t>(span));
    for (int64_t k = 0; k < span; ++k) pool[k] = static_cast<int>(min + k);
    std::vector<int> out(static_cast<size_t>(n));
    int64_t remaining = span;
    for (int j = 0; j < n; ++j, --remaining) {
        const auto r = static_cast<size_t>(static_cast<uint64_t>(draw(j, remaining)) % remaining);
        out[j] = pool[r];
        pool[r] = pool[remaining - 1];
    }
    return out;
}
}  // namespace detail

}  // namespace ts
