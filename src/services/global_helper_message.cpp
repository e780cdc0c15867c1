// GlobalHelper's message window: the in-game window when its template exists, else the platform's popup.
#include "services/global_helper.h"

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "services/msg_window.h"

namespace ts {

namespace {

// Gives 0 when no message window with a canvas exists, or when their orders are all negative.
int TopWindowOrder(World& world) {
    int top = 0;
    world.Each<MsgWindow>([&](MsgWindow& w) {
        if (auto* c = w.object().Get<Canvas>()) top = std::max(top, c->sortOrder);
    });
    return top;
}

void SetChildText(Object& parent, const char* name, const std::string& text) {
    // A template without this child, or without a Text on it, is left unchanged.
    if (Object* child = parent.FindChild(name))
        if (auto* t = child->Get<Text>()) t->SetText(text);
}

}  // namespace

// --- Message window ---

void GlobalHelper::ShowMessageBox(const std::string& message, std::optional<std::string> title,
                                  std::optional<std::string> button, int actionId) {
    Engine& engine = Engine::Get();
    const Prefab prefab = engine.resources.LoadPrefab(MsgWindow::kPrefabPath);
    // A missing template and a failed instantiation both end in the popup below.
    Object* window = prefab ? engine.world.Instantiate(prefab) : nullptr;
    if (!window) {   // no window template in this build: the platform's own popup
        // The caller's caption comes first, then the live object's designer text, then the fixed
        // one when no object lives.
        const std::string caption = button ? *button : (Instance ? Instance->popupButtonText : std::string("O.O"));
        engine.device().ShowNativeMessage(title.value_or(""), message, {caption}, [](int) {});
        return;
    }
    // Puts the new window above the open ones: with others at 3 and 5 it gets at least 6. A higher
    // order from its template is not lowered.
    if (auto* canvas = window->Get<Canvas>()) canvas->sortOrder = std::max(canvas->sortOrder, TopWindowOrder(engine.world) + 1);
    if (Object* bar = window->FindChild("TitleBg")) {
        // Without a title the whole bar goes, not just its text.
        if (title) SetChildText(*bar, "Title", *title);
        else bar->SetActive(false);
    }
    if (Object* b = window->FindChild("Button")) {
        if (button) SetChildText(*b, "Text", *button);
        else b->SetActive(false);
    }
    if (auto* w = window->Get<MsgWindow>()) {
        // Without a button there is nothing to press, so the caller's action is dropped.
        w->actionId = button ? actionId : 0;
        w->FitCard();
    }
    // Must follow the hiding above: the search takes active texts only, so a hidden title or
    // button caption cannot receive the message.
    if (auto* text = window->GetInChildren<Text>()) text->SetText(message);   // the first active text
}

void GlobalHelper::ShowMessage(const std::string& message) { ShowMessageBox(message, std::nullopt, std::nullopt, 0); }

}  // namespace ts
