// Tilting a camera by the screen's shape.
#include "menus/aspect_pitch.h"

#include <algorithm>

namespace ts {

float AspectPitch::PitchFor(float shape) const {
    if (tallShape <= shortShape) return tallPitch;
    // With the default shapes, 1.5 gives t = 0.375, so pitches of 3 (short) and 7 (tall) would
    // give 4.5.
    const float t = std::clamp((shape - shortShape) / (tallShape - shortShape), 0.f, 1.f);
    return shortPitch + (tallPitch - shortPitch) * t;
}

void AspectPitch::Update() {
    const Screen& screen = E().screen;
    if (screen.width <= 0) return;
    const Vec3 e = object().transform.LocalEulerAngles();
    // The pitch counts upwards, hence the minus sign; yaw and roll keep their values.
    object().transform.SetLocalEulerAngles({-PitchFor(static_cast<float>(screen.height) / static_cast<float>(screen.width)), e.y, e.z});
}

}  // namespace ts
