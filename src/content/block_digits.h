#pragma once
// A 3D font of little blocks for numbers in the scenes' 3D views: the digits and - / ? each a
// template of cubes on a 3 x 5 grid, set by a VexaPrefabFont.
#include "platform/engine/math.h"

namespace ts {

class Object;
class World;
class VexaPrefabFont;

// A font on a new object under `parent` (none: a root). Characters are 0.8 wide and 1 high;
// `maxWidth` (font units, 0 for none) keeps a long text inside its place.
VexaPrefabFont& AddBlockDigits(World& world, Object* parent, Color color, float maxWidth = 0);

}  // namespace ts
