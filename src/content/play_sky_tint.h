#pragma once
// Keeps the sky's gradient and the camera's clear colour on the main scene's background image
// (which the panels tween through the palette), so the palette shows while the sky still turns.
// The image itself is never drawn: the sky is what the player sees of it.
#include "platform/engine/engine.h"

namespace ts {

class PlaySkyTint : public Component {
public:
    Ref<Image> background;               // its colour is followed
    Ref<Camera> camera;                  // clears to the same colour
    float topDarken = 0.45f;             // the top of the sky is this much darker

    void Update() override;
};

}  // namespace ts
