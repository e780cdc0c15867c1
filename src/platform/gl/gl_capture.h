#pragma once
// Reads the frame just drawn (the back buffer, before it is shown) into a PNG or a texture. The
// PNG is written by the backend's encoder (libpng on the desktop, stb in the browser).
#include "platform/device/device.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class GlCapture : public ScreenCapture {
public:
    // Writes RGBA rows (bottom-up) as a PNG; false when it could not.
    using PngWriter = std::function<bool(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)>;
    // `size` gives the drawable size in pixels at the time of the capture.
    GlCapture(std::function<void(int&, int&)> size, PngWriter savePng) : size_(std::move(size)), savePng_(std::move(savePng)) {}
    bool CaptureToFile(const std::string& pngPath) override;
    std::shared_ptr<Texture> CaptureToTexture() override;
    bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgbaBottomUp);   // opaque RGBA

private:
    std::function<void(int&, int&)> size_;
    PngWriter savePng_;
    std::vector<uint8_t> pixels_;
};

}  // namespace ts
