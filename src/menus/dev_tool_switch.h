#pragma once
// DevToolSwitch: on a button of the developer's presentation tools, a click also shows one part
// of the scene and hides another (open a tool over the links, or close it again). It takes the
// click after the button's BtnManager, which still plays the sound.
#include "platform/engine/engine.h"

namespace ts {

class DevToolSwitch : public Component {
public:
    Ref<Object> show, hide;

    void Start() override;
};

}  // namespace ts
