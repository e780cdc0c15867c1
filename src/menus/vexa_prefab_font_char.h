#pragma once
// VexaPrefabFontChar: one character of a VexaPrefabFont, with the template drawn for it and its
// size. It does nothing on its own.
#include "platform/engine/engine.h"

#include <vector>

namespace ts {

class VexaPrefabFontChar : public Component {
public:
    VexaPrefabFontChar() { receivesUpdate_ = false; }
    char16_t character = u' ';
    Vec3 size{0, 0, 0};                      // a component <= 0 takes the font's defaultCharSize
    Vec3 effectiveSize{0, 0, 0};             // size with the defaults applied, set by the font
    Prefab templatePrefab;                   // instantiated to draw this character
    Ref<MeshRenderer> mainRenderer;          // receives the font's material
    std::vector<Ref<MeshRenderer>> extraRenderers;   // receive it too when materialToAll
    bool useFontMaterial = true;
    bool materialToAll = true;
};

}  // namespace ts
