// Dragging, coasting and stopping the vertical paging list.
#include "menus/vexa_panel_maker.h"

#include "services/global_game_helper.h"

#include <algorithm>
#include <cmath>

namespace ts {

namespace {
float ScreenHeightUnits() {
    if (GlobalGameHelper::screenHeightUnits > 0) return GlobalGameHelper::screenHeightUnits;
    return E().screen.CanvasHeight();
}
}  // namespace

void VexaPanelMaker::ComputeLimits() {
    const float count = static_cast<float>(pageCount);
    // Direction -1 example: view 800, page 1000 and 3 pages give scrollStart = min(-2300, -100) =
    // -2300, so ScrollBy keeps the content between -100 and 2400.
    if (direction < 0) {
        scrollSpan = viewHeight - pageHeight;
        scrollStart = std::min(viewHeight - count * pageHeight - 100, -100.f);
    } else {
        float c = std::min(viewHeight - pageHeight, 300.f);
        if (c < 100) c = 100;
        // c stays within 100 to 300. With view 1200, page 1000 and 3 pages it is 200 and
        // scrollSpan is 2300, so the content runs from -2300 to 200.
        scrollStart = c;
        scrollSpan = c + pageHeight * (count - 1) + 100;
    }
}

void VexaPanelMaker::Build() {
    if (direction == 0) direction = 1;
    if (viewHeight < 1) viewHeight = ScreenHeightUnits() - viewMargin;
    ApplyBackground();
    pageCount = CountPages();
    // Reads direction, viewHeight and pageCount, so all three must be settled before this call.
    ComputeLimits();
    const int f = FocusPage();
    scrollPosition = -static_cast<float>(f) * pageHeight * static_cast<float>(direction);
    if (direction < 0) {
        if (scrollPosition > -scrollStart && pageCount > 1) scrollPosition = -scrollStart;
    } else {
        const int per = itemsPerPage > 0 ? itemsPerPage : 1;
        const int slot = (focusItem - firstItem) % per;
        // With 4 items a page, slots 0 and 1 lie below 4/3 and move the content back by 0.3 of a
        // page; slots 2 and 3 leave it where it is.
        if (static_cast<float>(slot) < static_cast<float>(per) / 3.f) scrollPosition += 0.3f * pageHeight;
        scrollPosition = std::clamp(scrollPosition, -scrollSpan, scrollStart);
    }
    SetContentAxis(scrollPosition, false);
    RefreshPages(f);
}

void VexaPanelMaker::ScrollBy(float offset) {
    float target = scrollPosition + offset;
    bool limited = false;
    if (direction > 0) {
        if (target > scrollStart) target = scrollStart, limited = true;
        else if (target < -scrollSpan) target = -scrollSpan, limited = true;
    } else if (direction < 0) {
        if (target < -100) target = -100, limited = true;
        else if (target > 100 - scrollStart) target = 100 - scrollStart, limited = true;
    }
    // A limit also ends the coasting, since a flingVelocity above 0 means that the list is moving.
    if (limited) flingVelocity = 0;
    scrollPosition = target;
    SetContentAxis(scrollPosition, false);
    // With direction 1 and page 1000, position -1500 gives page 1. Position 200, before the first
    // page, gives -1, so RefreshPages also receives numbers outside the list.
    RefreshPages(static_cast<int>(std::floor(scrollPosition * static_cast<float>(-direction) / pageHeight)));
}

Vec2 VexaPanelMaker::PagePosition(int page) const {
    const float p = static_cast<float>(page);
    const float along = direction < 0 ? scrollSpan - p * pageHeight : scrollStart + p * pageHeight;
    return pageOrigin + Vec2(0, along);
}

void VexaPanelMaker::Update() { InputStep(); }

}  // namespace ts
