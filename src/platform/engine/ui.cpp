// The UI toolkit: canvas, rect transforms, images, labels, buttons, fields and their input.
#include "platform/engine/ui.h"

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "text/utf8.h"
#include "platform/engine/world.h"

#include <algorithm>

namespace ts {
namespace {

bool IsCanvas(const Object* o) { return o && o->Get<Canvas>() != nullptr; }

// Height follows the screen's shape while the width stays 1024: a 512 x 768 screen gives 1024 x
// 1536. Before an engine exists a square screen stands in, so layout still works.
Vec2 CanvasSize() {
    const Vec2 screen = Engine::Exists() ? Engine::Get().screen.Size() : Vec2(1024, 1024);
    return {kCanvasWidth, UiEvents::CanvasHeight(screen)};
}

// The rectangle a child is laid out in: a rect parent's own, the canvas for a canvas parent.
bool ParentFrame(const Object& o, Vec2& size, Vec2& pivot) {
    const Object* p = o.Parent();
    // False, for no parent or a parent with neither Canvas nor rect, leaves the outputs as they
    // were; the callers then use the canvas size.
    if (!p) return false;
    if (IsCanvas(p)) {
        size = CanvasSize();
        pivot = {0.5f, 0.5f};
        return true;
    }
    if (const RectTransform* r = p->rect()) {
        size = r->Size();
        pivot = r->pivot;
        return true;
    }
    return false;
}

}  // namespace

Vec2 RectTransform::ParentSize() const {
    Vec2 size{0, 0}, pivotUnused;
    if (!ParentFrame(object(), size, pivotUnused)) return CanvasSize();
    return size;
}

// Equal anchors make sizeDelta the size itself; spread anchors make it a difference. In a parent
// 400 wide, anchors 0 to 1 with a sizeDelta of -20 give 380. A rect parent computes its own size
// the same way, so this climbs the tree on every call.
Vec2 RectTransform::Size() const { return ParentSize() * (anchorMax - anchorMin) + sizeDelta; }

Vec2 RectTransform::AnchorReference() const {
    // Measured from the parent's lower-left corner. Between spread anchors the pivot picks the
    // point: parent width 400, anchors 0 to 1, pivot 0.25 give 100.
    return ParentSize() * (anchorMin + (anchorMax - anchorMin) * pivot);
}

Vec2 RectTransform::ParentPivotOffset() const {
    Vec2 size{0, 0}, p{0.5f, 0.5f};
    if (!ParentFrame(object(), size, p)) size = CanvasSize();
    return size * p;
}

Vec3 RectTransform::LocalPosition() const {
    // Moves the origin from the parent's corner to its pivot. With a parent 400 wide, its pivot at
    // 0.5, both anchors at 0 and an anchored x of 30, the result is 0 + 30 - 200 = -170.
    const Vec2 pos = AnchorReference() + anchoredPosition - ParentPivotOffset();
    return {pos.x, pos.y, object().transform.localPosition_.z};
}

void RectTransform::SetLocalPosition(Vec3 p) {
    // The inverse of LocalPosition: only the anchored position and z change, so anchors and size
    // survive a move. Keep the two formulas in step.
    anchoredPosition = Vec2(p.x, p.y) + ParentPivotOffset() - AnchorReference();
    object().transform.localPosition_.z = p.z;
}

RectTransform::Placement RectTransform::ToCanvas() const {
    Placement parent{{0, 0}, {1, 1}, CanvasSize()};
    for (const Object* p = object().Parent(); p; p = p->Parent()) {
        // The walk stops at the canvas, whose own scale is therefore not applied.
        if (IsCanvas(p)) break;
        if (const RectTransform* r = p->rect()) {
            parent = r->ToCanvas();
            break;
        }
    }
    const Vec2 size = Size();
    const Vec3 ls = object().transform.LocalScale();
    const Vec2 s{ls.x, ls.y};
    const Vec2 pivotPos = AnchorReference() + anchoredPosition;
    // Scaling happens around the pivot, which stays put. Pivot at 200, size 100, pivot 0.5 and
    // scale 2 put the left edge at 200 - 2 * 0.5 * 100 = 100, so the rectangle spans 100 to 300.
    return {parent.origin + parent.scale * (pivotPos - s * pivot * size), parent.scale * s, size};
}

Rect RectTransform::CanvasRect() const {
    const Placement pl = ToCanvas();
    Rect r{pl.origin.x, pl.origin.y, pl.size.x * pl.scale.x, pl.size.y * pl.scale.y};
    // A negative scale mirrors the rectangle; x 100 with width -50 becomes x 50 with width 50, so
    // x and y remain the lower-left corner.
    if (r.width < 0) { r.x += r.width; r.width = -r.width; }
    if (r.height < 0) { r.y += r.height; r.height = -r.height; }
    return r;
}

Vec2 RectTransform::CanvasScale() const { return ToCanvas().scale; }

const std::vector<TextSpan>& Text::Spans() const {
    const TextStyle base = BaseStyle();
    // The style fields are public and change without touching version_, so the base style is
    // compared too. The versions start at 1 and 0, which forces the first parse.
    if (spansVersion_ != version_ || !(spansBase_ == base)) {
        spans_ = ParseMarkup(text_, base);
        spansBase_ = base;
        spansVersion_ = version_;
    }
    return spans_;
}

bool IsHiddenByScale(const Object& o) {
    for (const Object* p = &o; p; p = p->Parent()) {
        const Vec3 s = p->transform.LocalScale();
        // Only x and y count; a z scale of 0 hides nothing.
        if (s.x == 0 || s.y == 0) return true;
    }
    return false;
}

namespace {
void Visit(const Object& o, const std::function<void(const Object&)>& fn) {
    // Returning here drops the whole subtree, not just this object.
    if (!o.ActiveSelf() || !o.IsAlive()) return;
    const Vec3 s = o.transform.LocalScale();
    if (s.x == 0 || s.y == 0) return;
    fn(o);
    for (const Object* c : o.Children()) Visit(*c, fn);
}

std::vector<const Canvas*> CanvasesTopFirst(const World& world) {
    std::vector<const Canvas*> list;
    world.Each<Canvas>([&](const Canvas& c) {
        if (c.object().ActiveInHierarchy()) list.push_back(&c);
    });
    // Canvases with equal sortOrder keep the order in which the world lists them.
    std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->sortOrder > b->sortOrder; });
    return list;
}

bool TakesPointer(const Object& o) {
    if (const auto* img = o.Get<Image>(); img && img->raycastTarget) return true;
    if (const auto* txt = o.Get<Text>(); txt && txt->raycastTarget) return true;
    // A button or field takes the pointer over its own rect even with no raycast graphic.
    return o.Get<Button>() || o.Get<TextField>();
}
}  // namespace

void ForEachDrawn(const Object& canvasRoot, const std::function<void(const Object&)>& fn) { Visit(canvasRoot, fn); }

Object* UiEvents::HitTest(const World& world, Vec2 point) {
    std::vector<const Object*> hits;
    for (const Canvas* canvas : CanvasesTopFirst(world)) {
        hits.clear();
        Visit(canvas->object(), [&](const Object& o) {
            const RectTransform* r = o.rect();
            if (r && TakesPointer(o) && r->CanvasRect().Contains(point)) hits.push_back(&o);
        });
        // Visit lists parents before children, so the last hit is the one drawn on top. It may be
        // a label inside a button, which is why callers climb with GetInParent.
        for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
            const Button* b = (*it)->GetInParent<Button>();
            if (b && !b->interactable && !(*it)->GetInParent<TextField>()) continue;   // disabled: look beneath
            return const_cast<Object*>(*it);
        }
    }
    return nullptr;
}

Vec2 UiEvents::ScreenToCanvas(Vec2 pixels, Vec2 screen) {
    // One factor serves both axes: on a screen 512 wide, pixel (100, 50) becomes (200, 100).
    const float k = kCanvasWidth / (screen.x > 0 ? screen.x : 1);
    return pixels * k;
}

void UiEvents::ClickButton(Button& b) {
    if (!b.interactable || !b.object().ActiveInHierarchy()) return;
    if (b.onClick) {
        auto click = b.onClick;   // the handler may replace or destroy the button
        click();
    }
}

// Press, release and typing run in this order, so a press and release within one frame still
// click.
void UiEvents::Process(World& world, const Input& input, Vec2 screen) {
    overUi_ = false;
    const Vec2 point = ScreenToCanvas(input.PointerPosition(), screen);
    if (input.PointerDown()) {
        Object* hit = HitTest(world, point);
        overUi_ = hit != nullptr;
        Button* b = hit ? hit->GetInParent<Button>() : nullptr;
        pressed_ = (b && b->interactable) ? b : nullptr;
        if (pressed_) pressed_->pressed = true;
        TextField* field = hit ? hit->GetInParent<TextField>() : nullptr;
        // Pressing the focused field again keeps the edit going; pressing anywhere else ends it.
        if (focused_ && focused_.get() != field) {
            TextField* old = focused_.get();
            old->focused = false;
            focused_ = nullptr;
            if (old->onEndEdit) { auto cb = old->onEndEdit; cb(old->text); }
        }
        if (field) {
            focused_ = field;
            field->focused = true;
        }
    }
    if (input.PointerUp()) {
        Button* was = pressed_.get();
        pressed_ = nullptr;
        if (was) {
            was->pressed = false;
            // The click counts only if the release lands on the button that was pressed, so
            // dragging off it cancels.
            Object* hit = HitTest(world, point);
            Button* now = hit ? hit->GetInParent<Button>() : nullptr;
            if (now == was) ClickButton(*was);
        }
    }
    if (TextField* f = focused_.get()) {
        for (char ch : input.TypedText()) {
            if (f->digitsOnly && (ch < '0' || ch > '9')) continue;
            if (f->text.size() < f->maxLength) f->text.push_back(ch);
        }
        if (input.KeyDown(Key::Backspace)) EraseLastUtf8(f->text);
        // Runs each frame while focused, yet SetText raises the version only when the text
        // differs.
        if (f->label) f->label->SetText(f->text);
        // Handled last, so onEndEdit gets this frame's typing and finds the focus already cleared.
        if (input.KeyDown(Key::Return)) {
            f->focused = false;
            focused_ = nullptr;
            if (f->onEndEdit) { auto cb = f->onEndEdit; cb(f->text); }
        }
    }
}

}  // namespace ts
