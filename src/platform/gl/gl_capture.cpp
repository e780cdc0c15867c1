// Reading the frame just drawn into a PNG or a texture.
#include "platform/gl/gl_capture.h"

#include "platform/engine/log.h"
#include "platform/engine/render.h"

#include <GLES3/gl3.h>

namespace ts {

// Reads the default framebuffer into RGBA bytes, which go to the PNG writer or into a new texture.
// Both captures rely on ReadPixels, which asks for the size anew each time; a failed read ends in
// false or a null texture.
bool GlCapture::ReadPixels(int& width, int& height, std::vector<uint8_t>& out) {
    width = height = 0;
    if (size_) size_(width, height);
    if (width <= 0 || height <= 0) return false;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Rows of four-byte pixels are multiples of 4 already, so no padding is added and out has
    // exactly the right size.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    // Restored before the error check, so a failed read also leaves the caller's binding in place.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    if (glGetError() != GL_NO_ERROR) return false;
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;   // the window's alpha means nothing
    return true;
}

bool GlCapture::CaptureToFile(const std::string& pngPath) {
    int w = 0, h = 0;
    return ReadPixels(w, h, pixels_) && savePng_ && savePng_(pngPath, w, h, pixels_);
}

std::shared_ptr<Texture> GlCapture::CaptureToTexture() {
    auto t = std::make_shared<Texture>();
    if (!ReadPixels(t->width, t->height, t->pixels)) return nullptr;
    return t;
}

}  // namespace ts
