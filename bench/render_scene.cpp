// The game's own play scene on the desktop backend: the main scene from the game's content at
// world 1 level 100 (its ball of 228 cells with their dots and walls, the stick, the sky and the
// in-game panel's UI), running with the stick shielded so the attempt never ends. Prints its
// launch-to-first-frame clock and its frame rate (window 540 x 960, vsync off; --window WxH for
// another, such as 1280x720, whose play area is pillarboxed with the sky drawn in the bars;
// --plain-cells for the cells without pads and caps, as the look was before).
#include "plain_cell.h"
#include "render_bench_common.h"

#include "content/game_content.h"
#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "platform/sdl/desktop_runtime.h"
#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace ts::bench {
namespace {

constexpr int kWorld = 1, kLevel = 100;

void Frame(DesktopRuntime& rt) {
    rt.PumpEvents();
    rt.StepFrame();
    rt.Present();
}

// A tap as a player's finger gives it: down for one frame, then up.
void Tap(DesktopRuntime& rt) {
    Engine& e = rt.engine();
    rt.PumpEvents();
    e.input.PointerPress(e.screen.Size() * 0.5f);
    rt.StepFrame();
    rt.Present();
    rt.PumpEvents();
    e.input.PointerRelease(e.screen.Size() * 0.5f);
    rt.StepFrame();
    rt.Present();
}

// The main scene as the game builds it, an attempt at the level started as the restart button
// starts one, and the stick shielded for good. False when the level never became ready.
bool StartPlaying(DesktopRuntime& rt, bool plainCells) {
    Engine& e = rt.engine();
    RegisterGameContent(e);
    e.scenes.Load("MainScene");
    Frame(rt);
    ReportNs("first_frame_ns", MonotonicNs());   // the main scene's first frame, menus showing
    // With the services started, the world and its record as the selection scenes write them.
    Prefs().SetInt(keys::kWorld.name, kWorld);
    Prefs().SetInt(keys::kHighScore.name, 1 << 30);   // no record to save mid-run
    GlobalHelper::SaveWorldRecord(kWorld, kLevel, kLevel, 0, true);
    for (int i = 0; i < 5; ++i) Frame(rt);
    MainController* mc = MainController::Instance.get();
    PlayerController* play = PlayerController::Instance.get();
    if (!mc || !play) return false;
    if (plainCells) play->cellTemplate = Prefab{PlainCell};   // the reference: the cells of before
    mc->gameState = MainController::kOver;
    mc->startAllowed = 1;
    play->StartAttempt();
    for (int i = 0; i < 600 && (mc->gameState != MainController::kReady || play->playPhase != 0); ++i) Frame(rt);
    if (mc->gameState != MainController::kReady) return false;
    Tap(rt);
    BlockManager* stick = play->stickBlock.get();
    if (!stick || play->playPhase != 1) return false;
    stick->cellState = BlockManager::kRaising;   // shielded for good: it passes walls and collects dots
    stick->stateTimer = 1e9f;
    return true;
}

}  // namespace
}  // namespace ts::bench

int main(int argc, char** argv) {
    using namespace ts;
    const double seconds = bench::SecondsArg(argc, argv);
    std::string screenshot;   // --screenshot FILE: the scene as measured
    bool plainCells = false;  // --plain-cells: without pads and caps, as the look was before
    WindowOptions o;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--plain-cells") plainCells = true;
        if (i + 1 >= argc) continue;
        if (std::string(argv[i]) == "--screenshot") screenshot = argv[i + 1];
        if (std::string(argv[i]) == "--window" && std::sscanf(argv[i + 1], "%dx%d", &o.width, &o.height) != 2) return 2;
    }
    const std::string data = (std::filesystem::temp_directory_path() / ("ts_bench_" + std::to_string(getpid()))).string();
    o.vsync = false;
    o.frames = 0;   // an unwatched run
    o.dataDirectory = data;
    int code = 0;
    {
        DesktopRuntime rt(o);
        std::string error;
        if (!rt.Open(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (!bench::StartPlaying(rt, plainCells)) {
            std::fprintf(stderr, "the level did not start\n");
            return 1;
        }
        bench::Report("cells", static_cast<double>(PlayerController::Instance->cells.size()));
        bench::FpsMeter meter(1.0, seconds);
        int64_t renderNs = 0, stepNs = 0, presentNs = 0;
        long timed = 0;
        auto inner = rt.engine().render;
        rt.engine().render = [&renderNs, inner] {
            const int64_t t = bench::MonotonicNs();
            inner();
            renderNs += bench::MonotonicNs() - t;
        };
        for (long frame = 0;; ++frame) {
            rt.PumpEvents();
            if (!rt.Running()) break;
            const int64_t t0 = bench::MonotonicNs();
            rt.StepFrame();
            const int64_t t1 = bench::MonotonicNs();
            rt.Present();
            stepNs += t1 - t0;
            presentNs += bench::MonotonicNs() - t1;
            ++timed;
            if (!meter.Frame()) break;
        }
        // The overdraw of one frame: how many mesh fragments each pixel was shaded by, the sky's
        // pixels counting one (it is drawn only where no mesh is).
        rt.renderer().CountOverdraw(true);
        rt.PumpEvents();
        rt.StepFrame();
        int w = 0, h = 0;
        std::vector<uint8_t> counts;
        if (rt.capture().ReadPixels(w, h, counts) && w > 0 && h > 0) {
            double fragments = 0, sky = 0;
            for (size_t i = 0; i < counts.size(); i += 4) {
                fragments += counts[i];
                sky += counts[i] == 0 ? 1 : 0;
            }
            const double pixels = static_cast<double>(w) * h;
            bench::Report("mesh_fragments_per_pixel", fragments / pixels);
            bench::Report("sky_share", sky / pixels);
            bench::Report("shaded_per_pixel", (fragments + sky) / pixels);
        }
        rt.Present();
        rt.renderer().CountOverdraw(false);
        if (!screenshot.empty()) {   // the last frame again, to look at
            rt.PumpEvents();
            rt.StepFrame();
            rt.capture().CaptureToFile(screenshot);
            rt.Present();
        }
        bench::Report("fps", meter.Fps());
        bench::Report("step_ms_without_render", static_cast<double>(stepNs - renderNs) / static_cast<double>(timed) * 1e-6);
        bench::Report("render_ms", static_cast<double>(renderNs) / static_cast<double>(timed) * 1e-6);
        bench::Report("present_ms", static_cast<double>(presentNs) / static_cast<double>(timed) * 1e-6);
        const FrameStats& st = rt.renderer().Stats();
        bench::Report("draw_calls", st.drawCalls);
        bench::Report("mesh_instances", st.meshInstances);
        bench::Report("meshes_culled", st.meshesCulled);
        bench::Report("ui_triangles", st.uiTriangles);
        bench::Report("still_running", MainController::Instance && MainController::Instance->gameState > 0 ? 1 : 0);
        rt.engine().Quit();
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return code;
}
