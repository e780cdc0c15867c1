#pragma once
// EarnedCoinsManager: the +N coin notice the result panel spawns. It pops in, stays a moment,
// slides off the screen in its exit direction and is gone after its lifetime.
#include "platform/engine/engine.h"

namespace ts {

class EarnedCoinsManager : public Component {
public:
    static constexpr int kUp = 0, kRight = 1, kDown = 2, kLeft = 3, kStay = 4;

    Ref<Object> movingPart;              // the object that moves
    int exitDirection = kUp;
    float exitDelay = 1;                 // seconds
    float exitDuration = 0.5f;
    float lifetime = 5;
    bool popIn = true;
    Ref<Text> amountLabel;
    int amount = 0;

    void SetAmount(int n);               // the label shows "+n"
    void Start() override;
};

}  // namespace ts
