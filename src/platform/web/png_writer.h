#pragma once
// PNG files of captured frames in the browser, through stb_image_write.
#include <cstdint>
#include <string>
#include <vector>

namespace ts {

// Writes RGBA rows (bottom-up) as a PNG.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);

}  // namespace ts
