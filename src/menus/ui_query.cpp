// Answering whether a button can be pressed now and which button shows a translated key.
#include "menus/ui_query.h"

#include "services/localization_service.h"

namespace ts {

Vec2 ButtonCentre(const Button& button) {
    // An object without a rect answers {0, 0}; IsClickableNow refuses such a button before it asks
    // for the centre.
    const RectTransform* r = button.object().rect();
    return r ? r->CanvasRect().Center() : Vec2{0, 0};
}

bool IsClickableNow(const Button& button) {
    const Object& o = button.object();
    if (!button.IsAlive() || !button.interactable || !o.ActiveInHierarchy() || IsHiddenByScale(o) || !o.rect()) return false;
    const Object* hit = UiEvents::HitTest(o.world(), ButtonCentre(button));
    // The hit may be the button's own label or image, so it is traced up to its Button. Something
    // else lying over the centre leads to another button or to none, and the answer is false.
    return hit && hit->GetInParent<Button>() == &button;
}

namespace {

bool ShowsKey(const Object& o, std::string_view key) {
    // An inactive object ends the search of its whole branch, so a key on a hidden label does not
    // count.
    if (!o.ActiveSelf()) return false;
    if (const auto* label = o.Get<LocalizedText>(); label && label->Key() == key) return true;
    for (const Object* child : o.Children())
        if (ShowsKey(*child, key)) return true;
    return false;
}

}  // namespace

Button* FindButtonByKey(const World& world, std::string_view key) {
    Button* found = nullptr;
    world.Each<Button>([&](Button& b) {
        if (!found && ShowsKey(b.object(), key) && IsClickableNow(b)) found = &b;
    });
    return found;
}

Button* FindButtonByName(const World& world, std::string_view name) {
    const Object* o = world.Find(name);
    Button* b = o ? o->GetInParent<Button>() : nullptr;
    return b && IsClickableNow(*b) ? b : nullptr;
}

}  // namespace ts
