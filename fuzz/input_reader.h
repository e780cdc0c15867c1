#pragma once
// Takes a fuzz input apart into small decisions and byte strings, so one input can drive a
// sequence of steps; past its end every read gives 0 or an empty string.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return rest_.empty(); }
    uint8_t Byte() {
        if (rest_.empty()) return 0;
        const auto b = static_cast<uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    uint16_t Word() { return static_cast<uint16_t>(Byte() << 8 | Byte()); }
    // A string whose length is the next byte (at most the bytes left).
    std::string_view Bytes() { return Take(Byte()); }
    // A string of the next `n` bytes (at most the bytes left).
    std::string_view Take(size_t n) {
        const std::string_view s = rest_.substr(0, std::min(n, rest_.size()));
        rest_.remove_prefix(s.size());
        return s;
    }

private:
    std::string_view rest_;
};
