// The in-game message window: its title, message and one button.
#include "services/msg_window.h"

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_shapes.h"
#include "platform/engine/world.h"
#include "services/global_helper.h"

namespace ts {

// Connects the window's three tappable children to their handlers and carries out the result. The
// button closes the window and then passes its action id to the shared handler, the closer just
// closes, and the background closes only when no button is shown. The callbacks hold a Ref and
// test it before calling, so a click on a window that is gone does nothing. FitCard reads which
// parts are active, so it must run after they are shown or hidden.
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
    // Read before Close, so that nothing below needs a member once the object has been given to
    // Destroy.
    const int action = actionId;
    Close();   // first: the handler may load another scene or open another window
    if (GlobalHelper::messageActionHandler) {
        // Runs a copy, so a handler that replaces messageActionHandler does not destroy the
        // function being executed.
        const auto handler = GlobalHelper::messageActionHandler;
        handler(action);
    }
}

void MsgWindow::FitCard() {
    Object* panel = object().FindChild("Panel");
    RectTransform* card = panel ? panel->rect() : nullptr;
    const Object* title = object().FindChild("TitleBg");
    const float cutTop = title && title->ActiveSelf() ? 0 : titleRoom, cutBottom = HasButton() ? 0 : buttonRoom;
    // With title and button both shown there is nothing to cut. Each call cuts afresh, so a second
    // one would shrink the card again.
    if (!card || cutTop + cutBottom <= 0) return;
    // The top edge comes down by what the title needed, the bottom up by what the button needed.
    card->sizeDelta.y -= cutTop + cutBottom;
    // For a centred pivot this keeps the uncut edge still: cutTop 0 and cutBottom 80 lower the
    // height by 80 and raise the centre by 40, so the top stays.
    card->anchoredPosition.y += (cutBottom - cutTop) * 0.5f;
    if (Object* message = panel->FindChild("Message"); message && message->rect()) {
        // The reverse of the card's changes, so a message stretched to the card keeps its height
        // and place.
        message->rect()->sizeDelta.y += cutTop + cutBottom;
        message->rect()->anchoredPosition.y += (cutTop - cutBottom) * 0.5f;
    }
    if (Object* closer = object().FindChild("Close"); closer && closer->rect()) closer->rect()->anchoredPosition.y -= cutTop;
    if (auto* image = panel->Get<Image>(); image && cardRadius > 0)
        image->sprite = RoundedRectSprite(Engine::Get().resources, card->Size(), cardRadius);
}

void MsgWindow::TapOutside() {
    if (!HasButton()) Close();
}

void MsgWindow::Close() {
    if (object().IsAlive()) object().world().Destroy(&object());
}

}  // namespace ts
