// The in-game message window: its title, message and one button.
#include "services/msg_window.h"

#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "services/global_helper.h"

namespace ts {

void MsgWindow::Awake() {
    if (Object* button = object().FindChild("Button"))
        if (auto* b = button->Get<Button>()) b->onClick = [self = Ref<MsgWindow>(this)] { if (self) self->Press(); };
    if (Object* closer = object().FindChild("Close"))
        if (auto* b = closer->Get<Button>()) b->onClick = [self = Ref<MsgWindow>(this)] { if (self) self->Close(); };
    if (Object* bg = object().FindChild("Bg"))
        if (auto* b = bg->Get<Button>()) b->onClick = [self = Ref<MsgWindow>(this)] { if (self) self->TapOutside(); };
}

bool MsgWindow::HasButton() const {
    const Object* button = object().FindChild("Button");
    return button && button->ActiveSelf();
}

void MsgWindow::Press() {
    const int action = actionId;
    Close();   // first: the handler may load another scene or open another window
    if (GlobalHelper::messageActionHandler) {
        const auto handler = GlobalHelper::messageActionHandler;
        handler(action);
    }
}

void MsgWindow::TapOutside() {
    if (!HasButton()) Close();
}

void MsgWindow::Close() {
    if (object().IsAlive()) object().world().Destroy(&object());
}

}  // namespace ts
