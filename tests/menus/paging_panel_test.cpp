// Paging panels: which pages live, how long, what their owner is asked to fill, the limits of a
// drag and the horizontal list's snap.
#include "menus/vexa_panel_maker.h"
#include "menus/vexa_panel_maker_x.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ts::test {

namespace {

// Builds bare paging panels in the headless game and checks which pages exist as the list is
// scrolled, dragged, cleared or left to coast. The fixture wires up a panel and runs one frame;
// each test then sets the item range and calls Build, after which further frames let pages be made
// and filled. Every fill request adds its page number to one shared list, so a page filled twice
// or filled needlessly shows up there. The template gives each page a "Loading" child, whose
// removal is checked too.
Prefab PageTemplate() {
    return Prefab{[](World& w) -> Object& {
        Object& page = w.Create("Page");
        page.Add<RectTransform>();
        w.Create("Loading", &page).Add<RectTransform>();
        return page;
    }};
}

class PagingPanelTest : public GameTest {
protected:
    // The panel comes back wired but not built: the caller sets its items and view size and then
    // calls Build. The overlay is optional and, when present, receives a second object for each
    // page.
    template <class Panel>
    Panel& MakePanel(bool withOverlay = false) {
        World& w = engine().world;
        Object& canvas = w.Create("Canvas");
        canvas.Add<RectTransform>().Stretch();
        canvas.Add<Canvas>();
        Object& root = w.Create("Root", &canvas);
        root.Add<RectTransform>().Stretch();
        Object& content = w.Create("Content", &root);
        content.Add<RectTransform>();
        Panel& panel = root.Add<Panel>();
        panel.panelRoot = &root;
        panel.content = &content;
        if (withOverlay) {
            Object& overlay = w.Create("Overlay", &root);
            overlay.Add<RectTransform>();
            panel.overlayContent = &overlay;
        }
        panel.pageTemplate = PageTemplate();
        // The list is never emptied during a test, so comparing it with exact numbers also proves
        // that no page was filled twice.
        panel.onBuildPage = [this](int page, const PageObjects& objects) {
            built.push_back(page);
            EXPECT_NE(objects.page, nullptr);
        };
        game().Frame();
        return panel;
    }
    // One item a page with 9 as the last item makes ten pages. Input is switched on after Build.
    VexaPanelMakerX& MakePanelX() {
        auto& panel = MakePanel<VexaPanelMakerX>();
        panel.itemsPerPage = 1;
        panel.lastItem = 9;
        panel.direction = -1;
        panel.Build();
        panel.inputEnabled = true;
        return panel;
    }
    // Pages are named by their number, and stoi throws on a name that does not start with one.
    // References to destroyed pages read as false and are skipped.
    static std::set<int> PageNumbers(const PagingPanel& panel) {
        std::set<int> out;
        for (const Ref<Object>& p : panel.pages)
            if (p) out.insert(std::stoi(p->name));
        return out;
    }
    std::vector<int> built;
};

TEST_F(PagingPanelTest, OnlyThePagesAroundTheCurrentOneLive) {
    auto& panel = MakePanel<VexaPanelMaker>();
    panel.itemsPerPage = 4;
    panel.lastItem = 39;   // ten pages
    panel.viewHeight = 1000;
    panel.Build();
    game().Frames(3);
    EXPECT_EQ(panel.pageCount, 10);
    EXPECT_EQ(PageNumbers(panel), (std::set<int>{0, 1, 2}));
    // Kept as references that turn false when their object is destroyed, which is how the pages
    // scrolled away are checked below.
    std::vector<Ref<Object>> first(panel.pages.begin(), panel.pages.end());
    // The "Loading" child goes once the page's first frame is over.
    for (const Ref<Object>& p : first) EXPECT_EQ(p->FindChild("Loading"), nullptr);

    // ScrollBy takes a distance, so the present position is subtracted to reach an absolute one:
    // 5.5 page heights, the middle of page 5.
    panel.ScrollBy(5.5f * panel.pageHeight - panel.scrollPosition);   // to page 5
    game().Frames(3);
    // Two pages on either side of page 5. At the start the same window around page 0 is cut off at
    // the first page, which gave 0 to 2.
    EXPECT_EQ(PageNumbers(panel), (std::set<int>{3, 4, 5, 6, 7}));
    for (const Ref<Object>& p : first) EXPECT_FALSE(p);
    std::sort(built.begin(), built.end());
    EXPECT_EQ(built, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));   // each filled once, when it was made
}

TEST_F(PagingPanelTest, AnEmptyListStillHasOnePage) {
    auto& panel = MakePanel<VexaPanelMaker>();
    // The range 5 to 4 holds no items, yet the page count must not fall to 0.
    panel.firstItem = 5;
    panel.lastItem = 4;
    panel.Build();
    game().Frames(3);
    EXPECT_EQ(panel.pageCount, 1);
    EXPECT_EQ(PageNumbers(panel), (std::set<int>{0}));
}

TEST_F(PagingPanelTest, APageThatGoesWhileBeingMadeIsNeverFilledAndLeavesNoTwin) {
    auto& panel = MakePanel<VexaPanelMaker>(true);
    panel.itemsPerPage = 1;
    panel.lastItem = 9;
    panel.viewHeight = 1000;
    panel.Build();                                      // pages 0..2 start
    // No frame runs between Build and this jump, so pages 0 to 2 are still unfilled when they stop
    // being wanted. Around page 8 the window would be 6 to 10, cut at the last page, 9.
    panel.ScrollBy(8 * panel.pageHeight);               // pages 6..9 wanted instead, at once
    game().Frames(5);
    std::sort(built.begin(), built.end());
    EXPECT_EQ(built, (std::vector<int>{6, 7, 8, 9}));
    std::set<std::string> twins;
    for (Object* c : panel.overlayContent->Children()) twins.insert(c->name);
    EXPECT_EQ(twins, (std::set<std::string>{"6", "7", "8", "9"}));

    panel.Clear();
    panel.Build();
    panel.Clear();                                      // before any page was filled
    game().Frames(5);
    // Still the four fills from before: the second Build was cleared before a frame could fill
    // anything.
    EXPECT_EQ(built.size(), 4u);
    EXPECT_TRUE(panel.pages.empty());
    EXPECT_TRUE(panel.overlayContent->Children().empty());
}

TEST_F(PagingPanelTest, DraggingPastTheEndStopsAtTheLimitWithoutCoasting) {
    auto& panel = MakePanel<VexaPanelMaker>();
    panel.lastItem = 39;
    panel.viewHeight = 1000;
    panel.Build();
    panel.inputEnabled = true;
    // The pointer travels 600, but the list is held at -100. The ten frames that follow show that
    // it neither coasts on nor springs back.
    game().Drag({512, 900}, {512, 300}, 10);   // down: toward the top end of a list that runs downward
    EXPECT_FLOAT_EQ(panel.scrollPosition, -100);
    EXPECT_FLOAT_EQ(panel.flingVelocity, 0);
    game().Frames(10);
    EXPECT_FLOAT_EQ(panel.scrollPosition, -100);
    EXPECT_FLOAT_EQ(panel.content->rect()->anchoredPosition.y, -100);

    game().Drag({512, 300}, {512, 500}, 10);   // up a little: it coasts on after the release
    const float released = panel.scrollPosition;
    EXPECT_GT(panel.flingVelocity, 0);
    game().Frames(5);
    EXPECT_GT(panel.scrollPosition, released);
}

TEST_F(PagingPanelTest, InputOffIgnoresDragsAndStopsCoasting) {
    auto& panel = MakePanel<VexaPanelMaker>();
    panel.lastItem = 39;
    panel.viewHeight = 1000;
    panel.Build();
    const float start = panel.scrollPosition;
    // The fixture leaves inputEnabled at its default, and this test relies on that being off.
    game().Drag({512, 300}, {512, 800}, 10);
    EXPECT_FLOAT_EQ(panel.scrollPosition, start);
    // Set by hand, since a drag that is ignored cannot start any coasting.
    panel.flingVelocity = 5;
    game().Frames(5);
    EXPECT_FLOAT_EQ(panel.scrollPosition, start);
}

TEST_F(PagingPanelTest, HorizontalListSettlesOnTheNearerPageAndReportsIt) {
    auto& panel = MakePanelX();
    // Both start at -1, which is neither a page nor a count, so a callback that never comes fails
    // the checks.
    int reported = -1, count = -1;
    panel.onFocusChanged = [&](int focus, int pages) {
        reported = focus;
        count = pages;
    };
    // Coasting that runs out between pages 1 and 2, nearer to 1.
    panel.ScrollBy(1380);
    // Page 1 settles at 1000 and page 2 at 2000, so the halfway point is 1500; a coast this weak
    // from 1380 ends short of it.
    panel.flingVelocity = 0.5f;
    panel.flingDirection = 1;
    game().Frames(20);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(count, 10);
    EXPECT_FLOAT_EQ(panel.scrollPosition, 1000);
    EXPECT_FLOAT_EQ(panel.content->rect()->anchoredPosition.x, 1000);

    struct Case { float position; int page; };
    // With pages 1000 wide, 700 is 0.7 of a page and goes to 1. Both 1500 and 2500 go to 2,
    // whereas rounding halves up would send 2500 to 3.
    for (const Case c : {Case{700, 1}, Case{1500, 2}, Case{2500, 2}, Case{8900, 9}}) {
        panel.scrollPosition = c.position;
        panel.Snap();
        EXPECT_EQ(panel.focusPage, c.page) << c.position;   // a half goes to the even page
        EXPECT_EQ(reported, c.page);
    }
}

}  // namespace
}  // namespace ts::test
