// The desktop runtime around the engine: the window's life, screenshots, resizes, focus, a lost
// context, dialogs and what a frame costs once nothing changes.
#include "allocation_counter.h"
#include "support/window/display_fixture.h"
#include "scene_builder.h"
#include "platform/files/file_system.h"
#include "platform/store/key_value_store.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace ts::test {
namespace {

// The desktop runtime is driven a few frames at a time, while SDL events are queued between the
// frames to stand for what the system would send. Two tests instead run the whole windowed loop
// with callbacks and judge it by its exit code, the frames counted and, in one, the files it
// leaves. A queued event has no effect until a frame pumps it, so pushing comes before Frames or
// Capture. Where the moment inside a frame matters, a test calls PumpEvents, StepFrame and Present
// itself, in that order. Counters of the text cache, the atlas and the allocator show work that
// the picture cannot.
class Runtime : public DisplayTest {};

// Only queues the event. It carries the runtime window's own id, as a real one would, so that it
// is taken as meant for this window.
void PushWindowEvent(DesktopRuntime& rt, Uint8 event, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = rt.window().Id();
    e.window.event = event;
    e.window.data1 = a;
    e.window.data2 = b;
    SDL_PushEvent(&e);
}

TEST_F(Runtime, RunWindowedDrawsTheFramesWritesTheLastAsPngAndFlushesTheStore) {
    const std::string shot = TempPath("shot.png"), data = TempPath("data");
    WindowOptions o;
    o.frames = 5;
    o.screenshot = shot;
    o.dataDirectory = data;
    o.vsync = false;
    int booted = 0, frames = 0;
    std::string title;
    const int code = RunWindowed(
        o,
        [&](Engine& e) {
            // The boot callback runs with the window's GL context already current, which is how
            // the title can be read from the current window.
            ++booted;
            AddCameraAndLight(e, {0, 1, 0, 1});
            e.prefs().SetInt("Seen", 7);
            title = SDL_GetWindowTitle(SDL_GL_GetCurrentWindow());
        },
        [&](Engine&) { ++frames; });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(booted, 1);
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(title, "Tapsphere");
    Picture p;
    ASSERT_TRUE(p.Load(shot));
    EXPECT_EQ(p.width, 540);
    EXPECT_EQ(p.height, 960);
    // The boot callback cleared to pure green, so a full green channel in an empty corner shows
    // that the file holds a drawn frame.
    EXPECT_EQ(p.At(10, 10).g, 255);
    auto files = MakeDiskFileSystem();
    // A second store reads the file from disk, so a value that had stayed in the first store's
    // memory would not be found.
    KeyValueStore reread(*files, data + "/prefs.store");
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetInt("Seen"), 7);
}

TEST_F(Runtime, RunWindowedStopsWhenTheGameAsksToQuit) {
    WindowOptions o;
    o.dataDirectory = TempPath("data");
    int frames = 0;
    const int code = RunWindowed(o, [](Engine&) {}, [&](Engine& e) {
        // The request is made inside the third frame's callback; the count staying at 3 shows that
        // no further frame began.
        if (++frames == 3) e.RequestQuit();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(frames, 3);
}

TEST_F(Runtime, EngineScreenIsTheDrawableSizeAndFollowsResizes) {
    Open();
    int w = 0, h = 0;
    runtime().window().DrawableSize(w, h);
    EXPECT_EQ(engine().screen.width, w);
    EXPECT_EQ(engine().screen.height, h);
    SDL_SetWindowSize(runtime().window().get(), 400, 700);
    // A window system may apply a resize some time after the call, so this waits in steps of 10
    // ms, at most 50 of them, and stops as soon as the engine has the new width.
    for (int i = 0; i < 50 && engine().screen.width != 400; ++i) {
        SDL_Delay(10);
        Frames(1);
    }
    EXPECT_EQ(engine().screen.width, 400);
    EXPECT_EQ(engine().screen.height, 700);
    const Picture p = Capture();   // the renderer draws the new size too
    EXPECT_EQ(p.width, 400);
    EXPECT_EQ(p.height, 700);
}

TEST_F(Runtime, F11TogglesFullscreen) {
    Open();
    ASSERT_FALSE(runtime().window().Fullscreen());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = runtime().window().Id();
    e.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_TRUE(runtime().window().Fullscreen());
    EXPECT_TRUE(engine().input.KeyHeld(Key::F11)) << "the game sees the key too";
    // Release and press go through in one frame. The release makes the second press a new one,
    // which toggles back.
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    e.type = SDL_KEYDOWN;
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_FALSE(runtime().window().Fullscreen());
}

TEST_F(Runtime, FocusLossStopsTheGameClockAndReleasesHeldInput) {
    Open();
    Frames(3);
    // Pressed directly in the engine's input, so it is the loss of focus, and no mouse event, that
    // has to let go of it.
    engine().input.PointerPress({10, 10});
    PushWindowEvent(runtime(), SDL_WINDOWEVENT_FOCUS_LOST);
    Frames(1);
    EXPECT_TRUE(engine().time.paused);
    EXPECT_FALSE(engine().input.PointerHeld());
    const double before = engine().time.Elapsed();
    Frames(3);
    // Exact equality is meant: a stopped clock adds nothing at all, not merely very little.
    EXPECT_EQ(engine().time.Elapsed(), before) << "no game time passes in the background";
    PushWindowEvent(runtime(), SDL_WINDOWEVENT_FOCUS_GAINED);
    Frames(2);
    EXPECT_FALSE(engine().time.paused);
    EXPECT_GT(engine().time.Elapsed(), before);
    EXPECT_LT(engine().time.Delta(), 0.09f) << "the time away does not arrive as one long frame";
}

TEST_F(Runtime, AGameOthersWaitOnKeepsItsClockWithoutTheFocus) {
    Open();
    Frames(2);
    engine().time.keepRunningUnfocused = true;   // a two-player session
    PushWindowEvent(runtime(), SDL_WINDOWEVENT_FOCUS_LOST);
    Frames(1);
    EXPECT_FALSE(engine().time.paused);
    const double before = engine().time.Elapsed();
    Frames(3);
    EXPECT_GT(engine().time.Elapsed(), before);
    // No focus event follows this change, so the runtime has to look at the flag again during a
    // frame and not only when the focus is lost.
    engine().time.keepRunningUnfocused = false;  // the session ended while still in the background
    Frames(1);
    EXPECT_TRUE(engine().time.paused);
    const double stopped = engine().time.Elapsed();
    Frames(2);
    EXPECT_EQ(engine().time.Elapsed(), stopped);
}

TEST_F(Runtime, ALostContextIsRebuiltAndDrawsTheSameFrame) {
    Open();
    AddCameraAndLight(engine());
    AddMesh(engine(), meshes::Sphere(), {0, 1, 0}, 2, {0.9f, 0.5f, 0.1f});
    Object& canvas = AddCanvas(engine());
    Object& label = AddRect(engine(), canvas, {0, -200}, {600, 100});
    label.Add<Text>().SetText("Score 12");
    const Picture before = Capture();
    SDL_Event e{};
    e.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&e);
    // The capture runs a frame, which takes the reset event from the queue, so the rebuild happens
    // before this picture is drawn.
    const Picture after = Capture();
    ASSERT_EQ(before.rgba.size(), after.rgba.size());
    // All 540 x 960 x 4 values must agree without tolerance, so meshes, label textures and state
    // have to come back exactly. Nothing in this scene moves with time, which makes that possible.
    EXPECT_TRUE(before.rgba == after.rgba);
}

TEST_F(Runtime, AnUnchangedLabelIsDrawnIntoItsTextureOnce) {
    Open();
    AddCameraAndLight(engine());
    Object& canvas = AddCanvas(engine());
    auto& text = AddRect(engine(), canvas, {0, 0}, {600, 100}).Add<Text>();
    text.SetText("Best 40");
    TextCache& cache = runtime().renderer().Texts();
    Frames(1);
    // The first frame's count is the baseline, so the test does not depend on how many drawings
    // that frame needs.
    const size_t once = cache.Rasterized();
    Frames(10);
    EXPECT_EQ(cache.Rasterized(), once);
    text.color.a = 0.5f;   // fades ride on the vertex colour
    Frames(2);
    EXPECT_EQ(cache.Rasterized(), once);
    text.SetText("Best 41");
    Frames(2);
    EXPECT_EQ(cache.Rasterized(), once + 1);
    text.color = Color(1, 0, 0, 1);
    Frames(1);
    // Red, green and blue are part of the drawn text, unlike alpha, so a new colour costs one more
    // drawing.
    EXPECT_EQ(cache.Rasterized(), once + 2);
}

TEST_F(Runtime, LabelsSurviveTheTextAtlasStartingOver) {
    Open();
    AddCameraAndLight(engine(), Color::Black());
    Object& canvas = AddCanvas(engine());
    auto& still = AddRect(engine(), canvas, {0, 300}, {900, 150}).Add<Text>();
    still.SetText("Best 99");
    still.fontSize = 120;
    auto& changing = AddRect(engine(), canvas, {0, -300}, {900, 150}).Add<Text>();
    changing.fontSize = 120;
    TextAtlas& atlas = runtime().renderer().Texts().Atlas();
    Frames(1);
    const uint32_t first = atlas.Generation();
    // Each number makes a text not seen before, and the large font uses up the atlas quickly.
    // Waiting for two new generations means the unchanged label has lost its place at least twice;
    // the limit of 400 ends the loop if the atlas never fills.
    for (int i = 0; i < 400 && atlas.Generation() < first + 2; ++i) {   // every new text takes a new place
        changing.SetText("Score " + std::to_string(i));
        Frames(1);
    }
    ASSERT_GE(atlas.Generation(), first + 2) << "the atlas never filled up";
    const Picture p = Capture();
    auto ink = [&](Text& t) {
        const Rect r = t.object().rect()->CanvasRect();
        const Vec2 a = CanvasToPicture({r.x, r.y + r.height}), b = CanvasToPicture({r.x + r.width, r.y});
        return p.CountWhere(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y),
                            [](Picture::Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; });
    };
    // This label's text never changed, so it is here only if the cache noticed that its old place
    // was gone and drew it again.
    EXPECT_GT(ink(still), 300) << "the label placed before the atlas started over came back";
    EXPECT_GT(ink(changing), 300);
}

TEST_F(Runtime, SteadyFramesAllocateNothingWhileDrawing) {
    Open();
    Object& cam = AddCameraAndLight(engine());
    cam.Get<Camera>()->clearToSky = true;
    engine().renderSettings.skybox = std::make_shared<Material>();
    engine().renderSettings.skybox->shader = ShaderKind::Sky;
    auto sphere = meshes::Sphere(), box = meshes::Box();
    // The forty objects share two meshes, and every fifth is half clear, so both the opaque and
    // the blended path are drawn. Sky, particles, a trail, both fill methods and labels join them,
    // because an allocation is only found in code that runs.
    for (int i = 0; i < 40; ++i)
        AddMesh(engine(), i % 2 ? sphere : box, {static_cast<float>(i % 8) - 4, static_cast<float>(i / 8) - 2, 0}, 0.5f,
                {0.5f, 0.5f, 0.9f, i % 5 == 0 ? 0.5f : 1.f});
    Object& fx = engine().world.Create("fx");
    fx.Add<ParticleSystem>().emissionRate = 50;
    fx.Add<Trail>();
    Object& canvas = AddCanvas(engine());
    for (int i = 0; i < 10; ++i) {
        Object& o = AddRect(engine(), canvas, {0, 100.f * static_cast<float>(i) - 500}, {500, 80});
        auto& img = o.Add<Image>();
        img.fillMethod = i % 2 ? FillMethod::Radial360 : FillMethod::Horizontal;
        img.fillAmount = 0.7f;
        o.Add<Text>().SetText("Label " + std::to_string(i));
    }
    size_t drawing = 0;
    // The copy is taken before the hook is replaced; calling engine().render from inside the new
    // hook would call itself without end.
    auto inner = engine().render;
    engine().render = [&drawing, inner] {
        const size_t start = AllocationCount::Total();
        {
            // Counting covers the render step alone, so what events, updates or the buffer swap
            // allocate does not enter the total.
            AllocationCount scope;
            inner();
        }
        drawing += AllocationCount::Total() - start;
    };
    auto frame = [&](int i) {
        // The moving object keeps the trail and the particles changing, so the frames are steady
        // in cost but not identical.
        fx.transform.SetLocalPosition({std::sin(static_cast<float>(i) * 0.3f), 0, 0});
        Frames(1);
    };
    for (int i = 0; i < 90; ++i) frame(i);   // warm up: the trail reaches its length, buffers their size
    // Buffers may grow during the warm-up, so its allocations are dropped. After this a single one
    // in any of the 60 frames fails the test.
    drawing = 0;
    for (int i = 90; i < 150; ++i) frame(i);
    EXPECT_EQ(drawing, 0u);
}

TEST_F(Runtime, MessageBoxesWaitUntilTheFrameIsShown) {
    Open();
    int answered = -1;
    bool duringStep = false;
    engine().device().ShowNativeMessage("Title", "Text", {"Yes", "No"}, [&](int b) { answered = b; });
    // The frame is taken apart here so that the answer can be looked at between drawing and
    // showing.
    runtime().PumpEvents();
    runtime().StepFrame();
    duringStep = answered != -1;
    runtime().Present();
    EXPECT_FALSE(duringStep);
    EXPECT_EQ(answered, 0) << "an unwatched run takes the first button";
    EXPECT_EQ(runtime().device().PendingCount(), 0u);
}

TEST_F(Runtime, AFocusedTextFieldTurnsOnTextInputAndReceivesTypedText) {
    Open();
    AddCameraAndLight(engine());
    Object& canvas = AddCanvas(engine());
    Object& o = AddRect(engine(), canvas, {0, 0}, {400, 100});
    o.Add<Image>();
    auto& field = o.Add<TextField>();
    field.digitsOnly = true;
    Frames(1);
    EXPECT_FALSE(SDL_IsTextInputActive());
    const Vec2 centre = engine().screen.Size() * 0.5f;
    engine().input.PointerPress(centre);
    // Press and release fall in separate frames, as a real tap would, and the centre of the screen
    // lies inside the field.
    Frames(1);
    engine().input.PointerRelease(centre);
    Frames(1);
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = runtime().window().Id();
    std::strcpy(e.text.text, "4a2");
    SDL_PushEvent(&e);
    Frames(1);
    // The letter is dropped and the digits around it are kept; one bad character does not reject
    // the whole input.
    EXPECT_EQ(field.text, "42");
    engine().input.PointerPress({5, 5});   // a press elsewhere ends the edit
    Frames(2);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(Runtime, CaptureToTextureHoldsTheFrameBottomUp) {
    Open();
    AddCameraAndLight(engine(), Color::Black());
    Object& canvas = AddCanvas(engine());
    Object& top = AddRect(engine(), canvas, {0, 0}, {0, 0});
    auto& rt = *top.rect();
    // Anchors from half height to the top, with no size of its own, stretch the rect over exactly
    // the upper 480 of 960 rows.
    rt.anchorMin = {0, 0.5f};
    rt.anchorMax = {1, 1};
    top.Add<Image>().color = {1, 0, 0, 1};   // the upper half red
    std::shared_ptr<Texture> t;
    runtime().PumpEvents();
    runtime().StepFrame();
    // The frame has to be read after it is drawn and before Present, because a GL back buffer's
    // contents are undefined once it has been swapped.
    t = runtime().capture().CaptureToTexture();
    runtime().Present();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->width, 540);
    ASSERT_EQ(t->height, 960);
    // Four bytes per pixel, rows from the bottom: (10, 950) starts at (950 x 540 + 10) x 4 =
    // 2,052,040. The casts keep the product in size_t.
    auto px = [&](int x, int y) { return &t->pixels[(static_cast<size_t>(y) * 540 + static_cast<size_t>(x)) * 4]; };
    EXPECT_EQ(px(10, 10)[0], 0) << "row 0 is the bottom";
    EXPECT_EQ(px(10, 950)[0], 255);
    EXPECT_EQ(px(10, 950)[3], 255);
}

}  // namespace
}  // namespace ts::test
