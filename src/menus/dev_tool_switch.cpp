// Showing one part of a scene and hiding another when a tool button is clicked.
#include "menus/dev_tool_switch.h"

namespace ts {

void DevToolSwitch::Start() {
    Button* button = object().Get<Button>();
    if (!button) return;
    auto before = button->onClick;   // the BtnManager's, set when it started
    button->onClick = [before, self = Ref<DevToolSwitch>(this)] {
        if (before) before();
        if (!self) return;
        if (self->hide) self->hide->SetActive(false);
        if (self->show) self->show->SetActive(true);
    };
}

}  // namespace ts
