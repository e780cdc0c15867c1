// A vertical paging panel of 100 items (four to a page, rows made in each page's callback) dragged
// through from top to bottom with the pointer: one whole frame per step, pages made and destroyed
// on the way.
// Goal: 0.5 ms or less per frame.
#include "content/statics.h"
#include "platform/headless/headless_game.h"
#include "menus/vexa_panel_maker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace ts {
namespace {

Object& Row(World& w, Object& page, int item, float y) {
    Object& row = w.Create("Row", &page);
    auto& r = row.Add<RectTransform>();
    r.anchorMin = r.anchorMax = {0.5f, 0};
    r.anchoredPosition = {0, y};
    r.sizeDelta = {700, 200};
    row.Add<Image>();
    row.Add<Button>();
    Object& label = w.Create("Text", &row);
    label.Add<RectTransform>().Stretch();
    label.Add<Text>().SetText(std::to_string(item));
    return row;
}

void BM_ScrollPagingPanel100Items(benchmark::State& state) {
    ResetGameStatics();
    HeadlessOptions o;
    o.dataDirectory = (std::filesystem::temp_directory_path() / "tapsphere-bench-pages").string();
    HeadlessGame game(o);
    World& w = game.engine().world;
    Object& canvas = w.Create("Canvas");
    canvas.Add<RectTransform>().Stretch();
    canvas.Add<Canvas>();
    Object& root = w.Create("Root", &canvas);
    root.Add<RectTransform>().Stretch();
    Object& content = w.Create("Content", &root);
    content.Add<RectTransform>();
    auto& panel = root.Add<VexaPanelMaker>();
    panel.content = &content;
    panel.pageTemplate = Prefab{[](World& world) -> Object& {
        Object& page = world.Create("Page");
        page.Add<RectTransform>();
        world.Create("Loading", &page).Add<RectTransform>();
        return page;
    }};
    panel.itemsPerPage = 4;
    panel.lastItem = 99;
    panel.pageHeight = 880;
    panel.viewHeight = 1600;
    long built = 0;
    panel.onBuildPage = [&w, &built](int page, const PageObjects& objects) {
        ++built;
        for (int a = 0; a < 4; ++a) Row(w, *objects.page, page * 4 + a, 880 - 220.f * static_cast<float>(a));
    };
    game.Frame();
    panel.Build();
    panel.inputEnabled = true;
    // Finger drags up the screen by range(0) units a frame: 60 makes a new page every 15 frames,
    // 880 (a page a frame) makes and fills one in every frame.
    const float step = static_cast<float>(state.range(0));
    const int dragFrames = std::max(2, static_cast<int>(1500 / step));   // the press and the moves; then the release
    int frameInDrag = 0;
    for (auto _ : state) {
        const float y = 100 + step * static_cast<float>(frameInDrag);
        if (frameInDrag == 0) game.PressAt({512, y});
        else if (frameInDrag < dragFrames) game.MoveTo({512, y});
        else game.ReleaseAt({512, y - step});
        frameInDrag = frameInDrag == dragFrames ? 0 : frameInDrag + 1;
        game.Frame();
        if (panel.scrollPosition >= 100 - panel.scrollStart) {   // the end: back to the top, untimed
            state.PauseTiming();
            panel.flingVelocity = 0;
            panel.ScrollBy(-1e6f);
            game.Frames(4);
            state.ResumeTiming();
        }
    }
    state.counters["pages built/frame"] = benchmark::Counter(static_cast<double>(built) / static_cast<double>(state.iterations()));
    state.counters["objects"] = static_cast<double>(w.ObjectCount());
}
BENCHMARK(BM_ScrollPagingPanel100Items)->Arg(60)->Arg(880)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();
