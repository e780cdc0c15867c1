// The paging shared by both lists: which pages exist, made one layer a frame, dropped when far.
#include "menus/paging_panel.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ts {

namespace {

// A page object's number, read from its name; -1 for a name that is not a number.
int PageNumber(const Object& o) {
    // The whole name must parse: "12" gives 12, while "12a", an empty name or a number too large
    // for int gives -1.
    int n = -1;
    const auto [end, ec] = std::from_chars(o.name.data(), o.name.data() + o.name.size(), n);
    return ec == std::errc() && end == o.name.data() + o.name.size() ? n : -1;
}

}  // namespace

// Rounds up so a part-filled last page counts: items 1 to 20 at 9 a page give (20 + 8) / 9 = 3. An
// empty range still gives one page, and a page size of zero or less is taken as 1.
int PagingPanel::CountPages() const {
    const int items = lastItem - firstItem + 1;
    const int per = itemsPerPage > 0 ? itemsPerPage : 1;
    const int count = items > 0 ? (items + per - 1) / per : 0;
    return count < 1 ? 1 : count;
}

int PagingPanel::FocusPage() const {
    const int per = itemsPerPage > 0 ? itemsPerPage : 1;
    // With first item 1 and 9 a page, item 9 gives page 0 and item 10 page 1; an item before the
    // first floors to a negative page, raised to 0.
    const int f = static_cast<int>(std::floor(static_cast<float>(focusItem - firstItem) / static_cast<float>(per)));
    return f < 0 ? 0 : f;
}

void PagingPanel::ApplyBackground() {
    if (backgroundObject)
        if (auto* image = backgroundObject->Get<Image>()) image->color = backgroundColor;
}

void PagingPanel::SetContentAxis(float value, bool xAxis) {
    for (const Ref<Object>& layer : {content, overlayContent}) {
        RectTransform* r = layer ? layer->rect() : nullptr;
        if (!r) continue;
        (xAxis ? r->anchoredPosition.x : r->anchoredPosition.y) = value;
    }
}

void PagingPanel::DestroyTwin(const std::string& name) {
    if (!overlayContent) return;
    if (Object* twin = overlayContent->FindChild(name)) object().world().Destroy(twin);
}

// Keeps the pages within pagesAround of the given one, cut to the pages that exist: page 0 of 5
// with pagesAround 1 keeps 0 and 1. Drops come first and also clear dead references, so the second
// loop can read its entries without a null check.
void PagingPanel::RefreshPages(int page) {
    const int from = std::max(page - pagesAround, 0);
    const int to = std::min(page + pagesAround, pageCount - 1);
    for (size_t i = 0; i < pages.size();) {
        Object* p = pages[i].get();
        const int n = p ? PageNumber(*p) : -1;
        if (p && n >= from && n <= to) {
            ++i;
            continue;
        }
        if (p) {
            DestroyTwin(p->name);
            object().world().Destroy(p);
        }
        // The index stays put, since the next entry moves into this slot.
        pages.erase(pages.begin() + static_cast<long>(i));
    }
    for (int n = from; n <= to; ++n) {
        bool exists = false;
        for (const Ref<Object>& p : pages) exists = exists || PageNumber(*p) == n;
        if (!exists) StartRoutine(BuildPage(n));
    }
}

void PagingPanel::Clear() {
    StopAllRoutines();   // pages under construction would otherwise come back
    for (const Ref<Object>& p : pages) {
        if (!p) continue;
        DestroyTwin(p->name);
        object().world().Destroy(p.get());
    }
    pages.clear();
}

Object* PagingPanel::MakePageObject(Object& layer, int page, Vec2 position) {
    Object* p = object().world().Instantiate(pageTemplate, &layer);
    if (!p) {   // no template: a bare rectangle still holds the owner's items
        p = &object().world().Create("", &layer);
        p->Add<RectTransform>();
    }
    if (RectTransform* r = p->rect()) {
        r->anchoredPosition = position;
        r->sizeDelta = {pageWidth, pageHeight};
    }
    // The name is the page's identity: RefreshPages parses it back, and DestroyTwin matches the
    // overlay copy by it.
    p->name = fmt::format("{}", page);
    return p;
}

Routine PagingPanel::BuildPage(int page) {
    const Vec2 position = PagePosition(page);
    Ref<Object> made, twin;
    if (content) {
        made = MakePageObject(*content, page, position);
        // Listed before the first wait, so a RefreshPages call during construction finds the page
        // and does not build it twice.
        pages.push_back(made);
        co_await NextFrame();
        if (made)
            if (Object* loading = made->FindChild("Loading")) object().world().Destroy(loading, loadingDelay);
    }
    // A page that went while it was being made gets no twin: nothing would ever remove it.
    if (overlayContent && made) {
        twin = MakePageObject(*overlayContent, page, position);
        co_await NextFrame();
        if (twin)
            if (Object* loading = twin->FindChild("Loading")) object().world().Destroy(loading, loadingDelay);
    }
    // The owner fills the page only if it survived the waits; without an overlay layer the twin
    // passed is null.
    if (made && onBuildPage) onBuildPage(page, {made.get(), twin.get()});
    co_await NextFrame();
}

bool PagingPanel::IsDragging() const {
    const Input& input = GameInput();
    if (input.TouchCount() == 0) return input.PointerHeld();
    // Touch goes by the first finger in the list, and only while it moves.
    return input.Touches()[0].phase == TouchPhase::Moved;
}

void PagingPanel::InputStep() {
    if (!inputEnabled) return;
    if (IsDragging()) {
        const float a = GameInput().Axis(PointerAxis());
        if (std::abs(a) > 0.05f) {
            // Each clear movement rearms the fling at full flingSpeed, however fast the drag was;
            // one of 0.05 or less still scrolls but leaves the fling as it was.
            flingVelocity = flingSpeed;
            flingDirection = a > 0 ? 1.f : -1.f;
        }
        ScrollBy(a * dragFactor);
        return;
    }
    if (flingVelocity > 0) {
        flingVelocity -= GameTime().Delta() * flingDeceleration;
        ScrollBy(flingVelocity * flingDirection);
    }
}

}  // namespace ts
