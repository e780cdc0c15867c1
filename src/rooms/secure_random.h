#pragma once
// Random numbers from the system's secure source, for match seeds and room ids a guesser
// must not predict.
#include <cstdint>

namespace ts {

uint64_t SecureRandom64();

}  // namespace ts
