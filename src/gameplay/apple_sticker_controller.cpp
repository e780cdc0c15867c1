// Laying out the sheets of animated characters for the sticker tool.
#include "gameplay/apple_sticker_controller.h"

#include <fmt/format.h>

namespace ts {

// Fills the pages of a VexaPanelMaker with a three by three grid of framed models. Start hands the
// panel its page callback and last item before asking it to build; BuildStickerPage then makes the
// rows from three models and the columns from the three animations.
void AppleStickerController::Start() {
    VexaPanelMaker* panel = stickerPanel.get();
    if (!panel) return;
    // The callback holds a Ref and tests it, so a page built after this component is gone does
    // nothing.
    const Ref<AppleStickerController> self(this);
    panel->onBuildPage = [self](int page, const PageObjects& objects) { if (self) self->BuildStickerPage(page, objects); };
    panel->lastItem = kLastItem;
    panel->Build();
}

void AppleStickerController::BuildStickerPage(int page, const PageObjects& objects) {
    if (!objects.page || !stickerPanel) return;
    World& world = object().world();
    const float pageHeight = stickerPanel->pageHeight;
    for (int r = 0; r < 3; ++r) {
        // Page 2, row 1 gives model 7, loaded as the prefix followed by "07".
        const int m = page * 3 + r;
        const Prefab model = E().resources.LoadPrefab(fmt::format("{}{:02}", modelPrefix, m));
        for (int c = 0; c < 3; ++c) {
            Object* frame = world.Instantiate(frameTemplate, objects.page);
            if (!frame) continue;
            frame->transform.SetLocalPosition({-300.f + 300.f * static_cast<float>(c), pageHeight - 150 - 333.f * static_cast<float>(r), 0});
            Object* inside = frame->Child(0) ? frame->Child(0) : frame;
            Object* made = model ? world.Instantiate(model, inside) : nullptr;   // none: an empty frame
            if (!made) continue;
            if (Animator* animator = made->GetInChildren<Animator>(true)) animator->controller = stickerAnimations[static_cast<size_t>(c)];
        }
    }
}

}  // namespace ts
