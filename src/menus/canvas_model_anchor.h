#pragma once
// CanvasModelAnchor: keeps a 3D model holder standing in a rectangle of the interface. The holder
// sits under a UI object; every frame it is placed in front of the main camera where that
// rectangle shows, scaled so a model of `modelHeight` fills `fill` of the rectangle's height, and
// turned to face the camera (the models look along +z, away from a camera behind them).
#include "platform/engine/engine.h"

namespace ts {

class CanvasModelAnchor : public Component {
public:
    float distance = 14;                 // world units in front of the camera
    float modelHeight = 2.4f;            // world height of the model at scale 1
    float fill = 0.8f;                   // share of the rectangle's height the model takes
    float footShare = 0.1f;              // the feet stand this share above the rectangle's bottom
    float yawDegrees = 180;              // 180: turned round to face the player

    void Update() override;
    void Place();                        // now, without waiting for the frame

private:
    const RectTransform* Frame() const;  // the nearest rectangle above the holder
};

}  // namespace ts
