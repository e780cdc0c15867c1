#pragma once
// AppleStickerController: a presentation tool that lays out sheets of animated characters. Each
// page of its vertical list shows three models, each in three animations side by side; a model
// number the game has no model for leaves its frames empty.
#include "menus/vexa_panel_maker.h"

#include <array>
#include <memory>
#include <string>

namespace ts {

class AppleStickerController : public Component {
public:
    static constexpr int kLastItem = 93;

    Ref<VexaPanelMaker> stickerPanel;
    Prefab frameTemplate;                // its first child takes the model
    std::array<std::shared_ptr<const AnimatorController>, 3> stickerAnimations;
    std::string modelPrefix;             // + the model number in two digits

    void Start() override;
    void BuildStickerPage(int page, const PageObjects& objects);
};

}  // namespace ts
