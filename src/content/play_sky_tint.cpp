#include "content/play_sky_tint.h"

namespace ts {

void PlaySkyTint::Update() {
    Material* sky = E().renderSettings.skybox.get();
    if (!sky || !source) return;
    const Color c = source->backgroundColor;
    sky->skyBottom = c;
    const float k = 1 - topDarken;
    sky->skyTop = {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace ts
