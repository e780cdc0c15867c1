#pragma once
// VexaPanelMakerX: the horizontal paging list (the stick carousel). Besides the vertical list's
// behaviour it settles on a whole page once coasting ends and reports the page in focus.
#include "menus/paging_panel.h"

namespace ts {

class VexaPanelMakerX : public PagingPanel {
public:
    using FocusChangedFn = std::function<void(int focusPage, int pageCount)>;

    VexaPanelMakerX();
    int focusPage = 0;                  // the page last passed to RefreshPages
    bool snapToPage = true;
    FocusChangedFn onFocusChanged = [](int, int) {};
    float minPosition = 0, maxPosition = 0;   // limits computed at Build

    void Build() override;
    void ScrollBy(float offset) override;
    void RefreshPages(int page) override;      // also remembers the page as focusPage
    void Snap();                               // to the nearest page; reports the focus
    void Update() override;                    // drag, coasting, snap when coasting ends

protected:
    Vec2 PagePosition(int page) const override;
    const char* PointerAxis() const override { return "Mouse X"; }
};

}  // namespace ts
