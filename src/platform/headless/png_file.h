#pragma once
// A small PNG writer (uncompressed deflate) for captures made without a window.
#include "platform/files/file_system.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ts {

// RGBA8 pixels, row 0 at the bottom (as the renderer reads them back).
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgbaBottomUp);
bool WritePng(FileSystem& files, const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);

}  // namespace ts
