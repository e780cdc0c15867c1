// Writing a captured frame as a PNG with stb_image_write.
#include "platform/web/png_writer.h"

#include "platform/engine/log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO   // through the callback below: one write, and no other formats' code
#include <stb/stb_image_write.h>

#include <fstream>

namespace ts {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const int stride = width * 4;
    // Bottom-up rows read top-down: start at the last row and step backwards.
    const uint8_t* top = rgba.data() + static_cast<size_t>(height - 1) * static_cast<size_t>(stride);
    const int ok = stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::ofstream*>(context)->write(static_cast<const char*>(data), size); },
        &out, width, height, 4, top, -stride);
    out.close();
    if (!ok || !out) Log::Warn("could not write {}", path);
    return ok && out;
}

}  // namespace ts
