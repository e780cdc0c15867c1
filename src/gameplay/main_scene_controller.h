#pragma once
// MainSceneController: the main scene's small companion; it opens the home panel when it starts.
#include "platform/engine/object.h"

namespace ts {

class MainSceneController : public Component {
public:
    void Start() override;
};

}  // namespace ts
