#pragma once
// VexaPanelMaker: the vertical paging list (the language list, the world and level grids). It is
// dragged with the pointer or a finger, coasts for a moment after release and stops at its ends.
#include "menus/paging_panel.h"

namespace ts {

class VexaPanelMaker : public PagingPanel {
public:
    Vec2 pageOrigin{512, 0};            // anchored position of a page before its offset along y
    float viewHeight = 0;               // visible height; below 1 it is computed at Build
    float viewMargin = 200;
    float scrollStart = 0, scrollSpan = 0;   // limits computed at Build

    void Build() override;
    void ScrollBy(float offset) override;   // within the limits; refreshes the pages
    void Update() override;                 // drag and coasting

protected:
    Vec2 PagePosition(int page) const override;
    const char* PointerAxis() const override { return "Mouse Y"; }

private:
    void ComputeLimits();
};

}  // namespace ts
