// The game-sized scene on the desktop backend: a ball of 230 lit cells (a tile and a dot or a
// wall on each), the stick with its particles, the turning sky and 30 UI elements with text.
// Prints its launch-to-first-frame clock and its frame rate (window 540 x 960, vsync off).
#include "render_bench_common.h"

#include "platform/sdl/desktop_runtime.h"

#include <cmath>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ts::bench {
namespace {

constexpr int kCells = 230;
constexpr float kBallRadius = 2.6f;

std::shared_ptr<Material> Lit(Color c) {
    auto m = std::make_shared<Material>();
    m->color = c;
    return m;
}

Object& Part(Engine& e, Object& parent, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
             Vec3 position, Vec3 scale) {
    Object& o = e.world.Create("part", &parent);
    auto& r = o.Add<MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    o.transform.SetLocalPosition(position);
    o.transform.SetLocalScale(scale);
    return o;
}

struct Scene {
    Object* ball = nullptr;
    Object* cells = nullptr;
    Text* score = nullptr;
    std::shared_ptr<Material> sky;
};

void BuildBall(Engine& e, Scene& s) {
    // Low-poly parts, as a phone game uses for shapes a few dozen pixels wide.
    auto sphere = meshes::Sphere(), tile = meshes::Box(), dot = meshes::Sphere(8, 6), wall = meshes::Box();
    s.ball = &e.world.Create("ball");
    s.ball->transform.SetLocalPosition({0, -0.6f, 0});
    Part(e, *s.ball, sphere, Lit({0.25f, 0.35f, 0.7f}), {0, 0, 0}, Vec3(2 * kBallRadius));
    s.cells = &e.world.Create("cells", s.ball);
    auto dotMaterial = Lit({1, 0.85f, 0.3f});
    const float golden = 3.14159265f * (3 - std::sqrt(5.f));
    for (int i = 0; i < kCells; ++i) {   // points spread evenly over the ball
        const float y = 1 - 2 * (static_cast<float>(i) + 0.5f) / kCells, r = std::sqrt(1 - y * y);
        const Vec3 up{r * std::cos(golden * static_cast<float>(i)), y, r * std::sin(golden * static_cast<float>(i))};
        Object& cell = e.world.Create("cell", s.cells);
        cell.transform.SetLocalPosition(up * kBallRadius);
        cell.transform.SetLocalRotation(glm::rotation(Vec3(0, 1, 0), up));   // tile up = outward
        // Each tile has its own colour (its own material), as the game tints cells.
        Part(e, cell, tile, Lit({0.3f + 0.5f * static_cast<float>(i % 5) / 5.f, 0.6f, 0.5f}), {0, 0, 0}, {0.3f, 0.05f, 0.3f});
        if (i % 5 == 0) Part(e, cell, wall, Lit({0.9f, 0.3f, 0.3f}), {0, 0.15f, 0}, {0.26f, 0.3f, 0.26f});
        else Part(e, cell, dot, dotMaterial, {0, 0.1f, 0}, Vec3(0.12f));
    }
}

void BuildStick(Engine& e) {
    Object& stick = e.world.Create("stick");
    stick.transform.SetLocalPosition({0, -0.6f + kBallRadius + 0.45f, -0.8f});
    Part(e, stick, meshes::Capsule(0.5f, 2, 16), Lit({1, 1, 1}), {0, 0, 0}, {0.18f, 0.25f, 0.18f});
    auto& ps = stick.Add<ParticleSystem>();
    ps.emissionRate = 60;
    ps.startLifetime = 0.8f;
    ps.startSize = 0.12f;
    ps.startColor = {1, 0.9f, 0.4f, 1};
    ps.endColor = {1, 0.4f, 0.2f, 0};
    ps.startSpeed = 1;
}

void BuildUi(Engine& e, Scene& s) {
    Object& canvas = e.world.Create("Canvas");
    canvas.Add<Canvas>();
    auto rect = [&](Object& parent, Vec2 anchor, Vec2 pos, Vec2 size) -> Object& {
        Object& o = e.world.Create("ui", &parent);
        auto& r = o.Add<RectTransform>();
        r.anchorMin = r.anchorMax = anchor;
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        return o;
    };
    const char* words[] = {"Play", "Best", "Levels", "Sticks", "Store", "Coins", "Sound", "Music", "Share", "Back",
                           "Start", "Continue", "Hint", "Rooms", "Join"};
    for (int i = 0; i < 15; ++i) {   // 15 buttons: an image each, and a label on it
        const float x = static_cast<float>(i % 3) * 320 - 320, y = static_cast<float>(i / 3) * 110 + 90;
        Object& button = rect(canvas, {0.5f, 0}, {x, y}, {280, 90});
        auto& img = button.Add<Image>();
        img.color = {0.15f, 0.2f, 0.35f, 0.85f};
        if (i % 4 == 1) {
            img.fillMethod = FillMethod::Radial360;
            img.fillAmount = 0.75f;
        }
        Object& label = rect(button, {0.5f, 0.5f}, {0, 0}, {260, 80});
        auto& t = label.Add<Text>();
        t.SetText(words[i]);
        t.fontSize = 44;
    }
    Object& top = rect(canvas, {0.5f, 1}, {0, -80}, {900, 120});
    s.score = &top.Add<Text>();
    s.score->fontSize = 90;
    s.score->SetText("0");
}

void Build(Engine& e, Scene& s) {
    Object& cam = e.world.Create("Main Camera");
    cam.Add<Camera>();
    cam.transform.SetLocalPosition({0, 1.5f, -9});
    cam.transform.LookAt({0, 0.4f, 0});
    Object& light = e.world.Create("Light");
    light.Add<Light>();
    light.transform.SetLocalEulerAngles({40, -30, 0});
    s.sky = std::make_shared<Material>();
    s.sky->shader = ShaderKind::Sky;
    e.renderSettings.skybox = s.sky;
    BuildBall(e, s);
    BuildStick(e);
    BuildUi(e, s);
}

}  // namespace
}  // namespace ts::bench

int main(int argc, char** argv) {
    using namespace ts;
    const double seconds = bench::SecondsArg(argc, argv);
    std::string screenshot;   // --screenshot FILE: the scene as measured
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--screenshot") screenshot = argv[i + 1];
    const std::string data = (std::filesystem::temp_directory_path() / ("ts_bench_" + std::to_string(getpid()))).string();
    WindowOptions o;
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
        bench::Scene scene;
        bench::Build(rt.engine(), scene);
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
            scene.ball->transform.Rotate({0, 40 * rt.engine().time.Delta(), 0});
            scene.sky->SetFloat("_Rotation", static_cast<float>(rt.engine().time.Elapsed()) * 3);
            if (frame % 20 == 0) scene.score->SetText(std::to_string(frame / 20));
            const int64_t t0 = bench::MonotonicNs();
            rt.StepFrame();
            const int64_t t1 = bench::MonotonicNs();
            rt.Present();
            stepNs += t1 - t0;
            presentNs += bench::MonotonicNs() - t1;
            ++timed;
            if (frame == 0) bench::ReportNs("first_frame_ns", bench::MonotonicNs());
            if (!meter.Frame()) break;
        }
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
        bench::Report("ui_triangles", st.uiTriangles);
        rt.engine().Quit();
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return code;
}
