#pragma once
// White interface shapes painted on first use and kept in the resources under a path that names
// their size, so every panel, button and card of one size shares one texture; tinted by the image.
#include "platform/engine/math.h"

#include <memory>

namespace ts {

struct Sprite;
class Resources;

std::shared_ptr<Sprite> RoundedRectSprite(Resources& resources, Vec2 size, float radius);   // canvas units
std::shared_ptr<Sprite> RoundedFrameSprite(Resources& resources, Vec2 size, float radius, float thickness);   // its outline only

}  // namespace ts
