// Writing a captured frame as a PNG through SDL2_image.
#include "platform/sdl/png_writer.h"

#include "platform/engine/log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace ts {

bool SavePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)   // PNG rows run top-down
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch),
                    &rgba[static_cast<size_t>(height - 1 - y) * row], row);
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::Warn("could not write {}: {}", path, IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace ts
