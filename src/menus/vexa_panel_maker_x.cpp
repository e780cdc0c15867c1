// Dragging the horizontal paging list and settling it on the page in focus.
#include "menus/vexa_panel_maker_x.h"

#include <cmath>

namespace ts {

VexaPanelMakerX::VexaPanelMakerX() {
    pageWidth = 1000;
    pageHeight = 1024;
    flingSpeed = 1;
    flingDeceleration = 4;
}

void VexaPanelMakerX::Build() {
    if (direction == 0) direction = 1;
    ApplyBackground();
    pageCount = CountPages();
    // Three pages of 1000 give a span of 2000, so direction 1 scrolls from -2000 to 0 and
    // direction -1 from 0 to 2000. CountPages returns at least 1, which keeps the span from going
    // negative.
    const float span = pageWidth * static_cast<float>(pageCount - 1);
    if (direction < 0) {
        minPosition = 0;
        maxPosition = span;
    } else {
        minPosition = -span;
        maxPosition = 0;
    }
    const int f = FocusPage();
    focusPage = f;
    scrollPosition = -static_cast<float>(f) * pageWidth * static_cast<float>(direction);
    SetContentAxis(scrollPosition, true);
    RefreshPages(f);
}

void VexaPanelMakerX::ScrollBy(float offset) {
    float target = scrollPosition + offset;
    // Landing exactly on a limit stops the coasting too. With a single page both limits are 0, so
    // the position stays at 0 whatever the offset.
    if (target <= minPosition) {
        target = minPosition;
        flingVelocity = 0;
    } else if (target >= maxPosition) {
        target = maxPosition;
        flingVelocity = 0;
    }
    scrollPosition = target;
    SetContentAxis(scrollPosition, true);
    RefreshPages(static_cast<int>(std::floor(scrollPosition * static_cast<float>(-direction) / pageWidth)));
}

void VexaPanelMakerX::RefreshPages(int page) {
    focusPage = page;
    PagingPanel::RefreshPages(page);
}

void VexaPanelMakerX::Snap() {
    if (snapToPage) {
        // std::nearbyint rounds a half to the even neighbour in the default rounding mode.
        RefreshPages(static_cast<int>(std::nearbyint(scrollPosition * static_cast<float>(-direction) / pageWidth)));
        // RefreshPages has just stored the rounded page in focusPage, so it must run first. With
        // direction 1 and width 1000, position -1600 rounds to page 2 and settles at -2000.
        scrollPosition = -static_cast<float>(focusPage) * pageWidth * static_cast<float>(direction);
        SetContentAxis(scrollPosition, true);
    }
    // Reported even when snapping is off or the page is unchanged; without snapping, focusPage is
    // still the one from the last refresh.
    if (onFocusChanged) onFocusChanged(focusPage, pageCount);
}

Vec2 VexaPanelMakerX::PagePosition(int page) const {
    return {static_cast<float>(page) * pageWidth * static_cast<float>(direction), 0};
}

void VexaPanelMakerX::Update() {
    // Taken before InputStep, because the snap hangs on the change from moving to still within
    // this call; a list already at rest does not snap again every frame.
    const bool wasMoving = flingVelocity > 0;
    InputStep();
    if (inputEnabled && wasMoving && flingVelocity <= 0) Snap();
}

}  // namespace ts
