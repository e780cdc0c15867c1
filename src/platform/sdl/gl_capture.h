#pragma once
// Reads the frame just drawn (the back buffer, before it is shown) into a PNG or a texture.
#include "platform/device/device.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class GlCapture : public ScreenCapture {
public:
    // `size` gives the drawable size in pixels at the time of the capture.
    explicit GlCapture(std::function<void(int&, int&)> size) : size_(std::move(size)) {}
    bool CaptureToFile(const std::string& pngPath) override;
    std::shared_ptr<Texture> CaptureToTexture() override;
    bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgbaBottomUp);   // opaque RGBA

private:
    std::function<void(int&, int&)> size_;
    std::vector<uint8_t> pixels_;
};

// Writes RGBA rows (bottom-up) as a PNG through SDL2_image.
bool SavePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);

}  // namespace ts
