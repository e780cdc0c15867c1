#pragma once
// MainSceneController: the main scene's small companion; it opens the home panel when it starts,
// or, when a level was picked to play, the attempt at it ("tap to start").
#include "platform/engine/engine.h"

namespace ts {

class MainSceneController : public Component {
public:
    void Start() override;

private:
    static Routine PlayOnArrival();
};

}  // namespace ts
