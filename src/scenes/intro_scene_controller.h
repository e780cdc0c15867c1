#pragma once
// IntroSceneCtroller: the controller of the opening scene. It has no behaviour of its own: the
// scene's persistent objects start the game, and its link buttons run the intro actions of
// BtnManager.
#include "platform/engine/object.h"

namespace ts {

class IntroSceneCtroller : public Component {
public:
    IntroSceneCtroller() { receivesUpdate_ = false; }
};

}  // namespace ts
