// What the world, level and store scenes share: safe coin changes, the coin label, the back keys.
#include "scenes/menu_scene_helpers.h"

#include "menus/ui_query.h"
#include "menus/vexa_transform_tween.h"
#include "services/global_helper.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace ts {

int ChangeCoinsSaturated(int amount) {
    if (amount == 0) return GlobalHelper::GetCoins();
    const int64_t held = GlobalHelper::GetCoins();
    const int64_t target = std::clamp<int64_t>(std::max<int64_t>(held, 0) + amount, 0, INT_MAX);
    // The difference can exceed an int when the saved balance was far below 0: two steps then.
    for (int64_t left = target - held; left != 0;) {
        const int64_t step = std::clamp<int64_t>(left, INT_MIN + 1, INT_MAX);
        GlobalHelper::AddCoins(static_cast<int>(step));
        left -= step;
    }
    return GlobalHelper::GetCoins();
}

std::string CoinLabelText(int coins) { return GlobalHelper::CoinBalanceText(coins); }

bool PressBackButton(const std::vector<Ref<Button>>& buttons) {
    if (!GameInput().BackDown()) return false;
    const float height = E().screen.CanvasHeight();
    for (const Ref<Button>& b : buttons) {
        if (!b || !IsClickableNow(*b)) continue;
        // A button on a panel waiting beside the screen is out of a finger's reach.
        const Vec2 centre = ButtonCentre(*b);
        if (centre.x < 0 || centre.x > kCanvasWidth || centre.y < 0 || centre.y > height) continue;
        E().ui.ClickButton(*b);
        return true;
    }
    return false;
}

void GrowIn(Object* part, float seconds) {
    VexaTransformTween* tween = part ? part->Get<VexaTransformTween>() : nullptr;
    if (!tween) return;
    tween->target = part;
    const VexaTransformTween::Channel& scale = tween->channels[VexaTransformTween::kScale];
    const Vec3 full = scale.active ? scale.goal : part->transform.LocalScale();
    part->transform.SetLocalScale(full * 0.01f);
    tween->ScaleTo(full, seconds);
}

}  // namespace ts
