#pragma once
// PNG files of captured frames, through libpng.
#include <cstdint>
#include <string>
#include <vector>

namespace ts {

// Writes RGBA rows (bottom-up) as a PNG.
bool SavePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);

}  // namespace ts
