#pragma once
// What the two paging panels share: a long list shown as pages of `itemsPerPage` items, of which
// only the pages within `pagesAround` of the current one exist. Pages are made from a template one
// layer per frame, filled by the owner's `onBuildPage`, and destroyed when they move away. The
// vertical VexaPanelMaker and the horizontal VexaPanelMakerX differ in their axis and limits.
#include "platform/engine/engine.h"

#include <functional>
#include <string>
#include <vector>

namespace ts {

// The objects of one new page: the content-layer page and its overlay twin (or none).
struct PageObjects {
    Object* page = nullptr;
    Object* overlay = nullptr;
};

class PagingPanel : public Component {
public:
    using BuildPageFn = std::function<void(int page, const PageObjects& objects)>;

    // Scene values.
    Ref<Object> panelRoot;                 // the panel's root; owners move it
    Ref<Object> content;                   // scrolls along the axis, holds the pages
    Ref<Object> overlayContent;            // optional second layer, scrolled with content
    Ref<Object> backgroundObject;          // optional: its image takes backgroundColor at Build
    Color backgroundColor = Color::White();
    Prefab pageTemplate;                   // may hold a child "Loading"
    int direction = -1;                    // +1 or -1: the way page numbers run; 0 becomes +1
    int firstItem = 0, lastItem = 0;
    int itemsPerPage = 4;
    int pagesAround = 2;
    float pageWidth = 1024, pageHeight = 1000;
    float loadingDelay = 0;                // seconds before a new page's "Loading" child goes
    int focusItem = 0;
    bool inputEnabled = false;
    BuildPageFn onBuildPage = [](int, const PageObjects&) {};

    // Drag and coasting.
    float dragFactor = 50;                 // content units per unit of pointer movement
    float flingSpeed = 10;
    float flingDeceleration = 15;
    float flingVelocity = 0;               // above 0: the list is moving
    float flingDirection = 1;

    // State.
    std::vector<Ref<Object>> pages;        // content-layer pages, each named by its number
    int pageCount = 0;
    float scrollPosition = 0;

    virtual void Build() = 0;              // lays the list out and shows the page of focusItem
    virtual void ScrollBy(float offset) = 0;
    virtual void RefreshPages(int page);   // keeps the pages around `page`, builds the missing ones
    void Clear();                          // every page and twin goes
    Routine BuildPage(int page);           // one page over a few frames, then onBuildPage

protected:
    int CountPages() const;                // at least 1
    int FocusPage() const;                 // the page of focusItem, at least 0
    void ApplyBackground();
    bool IsDragging() const;               // mouse held without touches, or the first touch moving
    void SetContentAxis(float value, bool xAxis);   // both layers' anchored position on one axis
    virtual Vec2 PagePosition(int page) const = 0;
    virtual const char* PointerAxis() const = 0;
    void InputStep();                      // drag or coast; nothing while input is off

private:
    Object* MakePageObject(Object& layer, int page, Vec2 position);
    void DestroyTwin(const std::string& name);
};

}  // namespace ts
