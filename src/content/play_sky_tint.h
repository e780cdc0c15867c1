#pragma once
// Keeps the sky's gradient on the main scene's background colour (which the panels tween through
// the palette), so the palette shows while the sky still turns.
#include "platform/engine/engine.h"

namespace ts {

class PlaySkyTint : public Component {
public:
    Ref<Camera> source;                  // its background colour is followed
    float topDarken = 0.45f;             // the top of the sky is this much darker

    void Update() override;
};

}  // namespace ts
