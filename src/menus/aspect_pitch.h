#pragma once
// AspectPitch: tilts its camera up by an angle that follows the screen's shape, so what the
// camera shows low on a tall phone (the water's far edge) stays below the interface on a
// short 3:4 screen too, and follows a window resized live.
#include "platform/engine/engine.h"

namespace ts {

class AspectPitch : public Component {
public:
    float tallPitch = 7;                 // degrees up, at `tallShape` (height / width) and above
    float shortPitch = 7;                // degrees up, at `shortShape` and below
    float tallShape = 16.f / 9.f;
    float shortShape = 4.f / 3.f;

    void Update() override;
    float PitchFor(float shape) const;   // straight between the two shapes
};

}  // namespace ts
