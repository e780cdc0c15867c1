#pragma once
// Closes a hand-made store body with a right trailer, so a test can show that a defect is
// caught by the format checks themselves and not only by the checksum.
#include "platform/store/store_format.h"

#include <fmt/format.h>

#include <string>

namespace ts {

inline std::string Seal(const std::string& body, size_t records) {
    return body + fmt::format("END\t{}\t{:016x}\n", records, Fnv1a64(body));
}

}  // namespace ts
