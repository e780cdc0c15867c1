#pragma once
// The window's icon, drawn here: a blue ball with dots and one raised wall, and the stick on top.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace ts {

std::vector<uint8_t> WindowIconPixels(int size);   // RGBA, rows top-down
SDL_Surface* MakeWindowIcon();                     // 64 x 64; the caller frees it
}  // namespace ts
