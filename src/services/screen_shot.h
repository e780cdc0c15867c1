#pragma once
// ScreenShot: sits on the camera whose picture is captured. While a capture is requested, every
// frame it has drawn starts a capture routine (so a capture that did not land is tried again).
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace ts {

class ScreenShot : public Component {
public:
    void Update() override;          // developer mode: keypad 1 asks for a numbered capture

private:
    Routine AfterRender();
};

}  // namespace ts
