// The keyed text hash, the check digits of records and the distinct draws behind layouts.
#include "checksums/hashing.h"

#include <charconv>
#include <unordered_map>

namespace ts {

Hashing::Hashing(const BuildSettings& settings)
    : hash_(settings.hashSeed), recordSalt_(settings.recordSalt) {}

std::string Hashing::CheckDigits(std::string_view text) const {
    std::string salted;
    salted.reserve(text.size() + recordSalt_.size());
    salted.append(text).append(recordSalt_);
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, HashText(salted)).ptr;
    const auto len = static_cast<size_t>(end - digits);
    if (len >= 3) return std::string(digits, 3);
    return std::string(3 - len, '0').append(digits, len);
}

std::vector<int> Hashing::PickDistinctHashed(int min, int max, int count, std::string_view key) const {
    // "key mId j" is rebuilt in one buffer: only the decimal of j changes between draws.
    std::string buffer;
    buffer.reserve(key.size() + 16);
    buffer.append(key).append(" mId ");
    const size_t prefix = buffer.size();
    buffer.resize(prefix + 12);
    return detail::PartialFisherYates(min, max, count, [&](int j, int64_t) {
        const auto end = std::to_chars(buffer.data() + prefix, buffer.data() + buffer.size(), j).ptr;
        return hash_.Hash(buffer.data(), static_cast<size_t>(end - buffer.data()));
    });
}

const Hashing& GameHashing() {
    static const Hashing hashing(DefaultBuildSettings());   // one seed for the whole game
    return hashing;
}

uint32_t HashText(std::string_view text) { return GameHashing().HashText(text); }
std::string CheckDigits(std::string_view text) { return GameHashing().CheckDigits(text); }
std::vector<int> PickDistinctHashed(int min, int max, int count, std::string_view key) {
    return GameHashing().PickDistinctHashed(min, max, count, key);
}

namespace detail {
std::vector<int> PartialFisherYatesSparse(int min, int max, int count,
                                          uint64_t (*draw)(void*, int, int64_t), void* ctx) {
    // Only the pool entries a swap has touched are stored; the rest still hold min + k.
    const int64_t span = static_cast<int64_t>(max) - min + 1;
    std::unordered_map<int64_t, int> moved;
    auto at = [&](int64_t k) {
        const auto it = moved.find(k);
        return it == moved.end() ? static_cast<int>(min + k) : it->second;
    };
    std::vector<int> out(static_cast<size_t>(count));
    int64_t remaining = span;
    for (int j = 0; j < count; ++j, --remaining) {
        const auto r = static_cast<int64_t>(draw(ctx, j, remaining) % static_cast<uint64_t>(remaining));
        out[j] = at(r);
        moved[r] = at(remaining - 1);
    }
    return out;
}
}  // namespace detail

}  // namespace ts
