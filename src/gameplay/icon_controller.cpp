// The icon tool: each tap plays the next pose of the preview.
#include "gameplay/icon_controller.h"

namespace ts {

void IconController::Update() {
    const Input& input = GameInput();
    if (input.PointerDown() && !animationStates.empty()) {
        stateIndex = stateIndex + 1 >= static_cast<int>(animationStates.size()) ? 0 : stateIndex + 1;
        PlayCurrent();
    }
    if (input.KeyDown(Key::Alpha2)) PlayCurrent();
}

void IconController::PlayCurrent() {
    if (stateIndex < 0 || stateIndex >= static_cast<int>(animationStates.size()) || !previewModel) return;
    if (Animator* animator = previewModel->GetInChildren<Animator>(true))
        animator->CrossFade(animationStates[static_cast<size_t>(stateIndex)], 0);
}

}  // namespace ts
