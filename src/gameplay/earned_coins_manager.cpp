// The +N coin notice: popping in, staying a moment and going.
#include "gameplay/earned_coins_manager.h"

#include "services/global_game_helper.h"

#include <algorithm>
#include <fmt/format.h>

namespace ts {

// Puts the amount on the label and runs the notice once from Start. The pop-in, the delayed exit
// move and the timed destruction all start there together, so lifetime must outlast exitDelay plus
// exitDuration for the exit to be seen whole: 1.5 of 5 seconds by default.
void EarnedCoinsManager::SetAmount(int n) {
    amount = n;
    if (amountLabel) amountLabel->SetText(fmt::format("+{}", n));
}

void EarnedCoinsManager::Start() {
    Engine& engine = E();
    const float d = std::max(GlobalGameHelper::screenHeightUnits, static_cast<float>(GlobalGameHelper::ReferenceWidth));
    if (Object* part = movingPart.get()) {
        engine.tweens.Kill(*part, false);
        if (RectTransform* r = part->rect(); r && exitDirection >= kUp && exitDirection <= kStay) {
            // One axis is replaced and the other kept, so the exit runs straight. For kStay the
            // target remains the current position.
            Vec2 to = r->anchoredPosition;
            if (exitDirection == kUp) to.y = d;
            else if (exitDirection == kRight) to.x = d;
            else if (exitDirection == kDown) to.y = -d;
            else if (exitDirection == kLeft) to.x = -d;
            engine.tweens.AnchorMove(*part, to, exitDuration).SetDelay(exitDelay);
        }
    }
    if (popIn) {
        transform().SetLocalScale({0, 0, 0});
        engine.tweens.Scale(object(), {1, 1, 1}, 0.5f).SetEase(Ease::OutBounce);
    }
    SetAmount(amount);
    engine.world.Destroy(&object(), lifetime);
}

}  // namespace ts
