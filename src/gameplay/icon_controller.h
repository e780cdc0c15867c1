#pragma once
// IconController: a presentation tool for making the game's icons. Each tap plays the preview
// model's next animation at once; the top row's key 2 plays the current one again.
#include "platform/engine/engine.h"

#include <string>
#include <vector>

namespace ts {

class IconController : public Component {
public:
    Ref<Object> previewModel;            // carries an animator
    std::vector<std::string> animationStates;
    int stateIndex = -1;

    void Update() override;

private:
    void PlayCurrent();
};

}  // namespace ts
