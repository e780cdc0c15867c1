// SDL's events into the engine's input, from synthetic events through SDL's own queue.
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ts::test {
namespace {

// Each helper builds one synthetic SDL event, pushes it through SDL's real queue and lets the
// mapper translate whatever comes out into the shared input object, which the tests then question.
// The pointer space tells the mapper how window points become play-area pixels, so a test that
// replaces it changes the meaning of later mouse and finger events. Presses and releases are seen
// as edges that last until the next frame begins, so a test must check them before it calls
// NextFrame. The mapper, input and space start fresh in each test, because gtest builds a new
// fixture object for each one.
class InputMapping : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test pushes events without a
    // queue. SDL counts initialisations per subsystem, which is why one quit in TearDown matches
    // it.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // Sends the event through SDL's queue and applies what comes out, as a frame does.
    void Send(SDL_Event e) {
        // SDL copies the event into its queue and returns 1; a filtered event gives 0 and an error
        // a negative number, so both fail here.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        // Draining to the end also handles events SDL queued by itself, and leaves nothing behind
        // for the next Send.
        SDL_Event got;
        while (SDL_PollEvent(&got)) mapper.Handle(got, input, space);
    }
    void Key(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        Send(e);
    }
    void Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so the member to fill depends on the type. Motion has no single
        // button, and the button argument is ignored for it.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.which = which;
            e.button.button = button;
        }
        Send(e);
    }
    // SDL gives finger positions as fractions of the window from its upper left, not in points as
    // for the mouse.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Send(e);
    }
    void NextFrame() { input.BeginFrame(); }

    SdlInput mapper;
    Input input;
    PointerSpace space{540, 960, 1080, 1920, Viewport::Fit(1080, 1920)};   // a high-DPI window: two pixels per point
};

TEST_F(InputMapping, KeysReachTheEngineAsTheGameNamesThem) {
    // Two scan codes may share one engine key, as both enter keys do here. Releasing each key
    // before the next row keeps the second one a new press.
    const struct { SDL_Scancode code; ts::Key key; } cases[] = {
        {SDL_SCANCODE_SPACE, Key::Space},     {SDL_SCANCODE_RETURN, Key::Return}, {SDL_SCANCODE_KP_ENTER, Key::Return},
        {SDL_SCANCODE_ESCAPE, Key::Escape},   {SDL_SCANCODE_AC_BACK, Key::Back},  {SDL_SCANCODE_KP_1, Key::Keypad1},
        {SDL_SCANCODE_2, Key::Alpha2},        {SDL_SCANCODE_1, Key::Alpha1},      {SDL_SCANCODE_F11, Key::F11},
        {SDL_SCANCODE_BACKSPACE, Key::Backspace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        Key(SDL_KEYDOWN, c.code);
        EXPECT_TRUE(input.KeyDown(c.key));
        EXPECT_TRUE(input.KeyHeld(c.key));
        NextFrame();
        Key(SDL_KEYUP, c.code);
        EXPECT_TRUE(input.KeyUp(c.key));
        EXPECT_FALSE(input.KeyHeld(c.key));
        NextFrame();
    }
    // A key without a mapping yields an empty optional rather than some default key.
    EXPECT_FALSE(KeyFor(SDL_SCANCODE_Q).has_value());
}

TEST_F(InputMapping, SpaceEnterAndGamepadATapWhileEscapeBackAndGamepadBGoBack) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    EXPECT_TRUE(input.TapDown());
    NextFrame();
    Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(input.BackDown());
    // Space was never released, so this also shows that a tap is the press itself and not the key
    // being held.
    EXPECT_FALSE(input.TapDown());
    NextFrame();
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Send(pad);
    EXPECT_TRUE(input.KeyDown(Key::GamepadA));
    EXPECT_TRUE(input.TapDown());
    NextFrame();
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    Send(pad);
    EXPECT_TRUE(input.BackDown());
    pad.type = SDL_CONTROLLERBUTTONUP;
    Send(pad);
    EXPECT_TRUE(input.KeyUp(Key::GamepadB));
}

TEST_F(InputMapping, KeyRepeatIsNotANewPress) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    NextFrame();
    Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1);
    EXPECT_FALSE(input.KeyDown(Key::Space));
    EXPECT_TRUE(input.KeyHeld(Key::Space));
}

TEST_F(InputMapping, MouseIsThePointerInDrawablePixelsFromTheLowerLeft) {
    input.SetScreenWidth(1080);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    EXPECT_TRUE(input.PointerDown());
    EXPECT_TRUE(input.mouseButtonHeld);
    // At two pixels per point (100, 200) becomes (200, 400) from the top, and flipping y gives
    // 1920 - 400 = 1520.
    EXPECT_EQ(input.PointerPosition(), Vec2(200, 1920 - 400));
    NextFrame();
    Mouse(SDL_MOUSEMOTION, 110, 180);
    EXPECT_EQ(input.PointerPosition(), Vec2(220, 1920 - 360));
    // Ten points right are 20 pixels. Scaled to a 1024 wide screen and divided by 50 that is about
    // 0.379; y is positive because the mouse moved up.
    EXPECT_NEAR(input.Axis("Mouse X"), 20 * 1024.f / 1080.f / 50.f, 1e-5f);
    EXPECT_NEAR(input.Axis("Mouse Y"), 40 * 1024.f / 1080.f / 50.f, 1e-5f);
    Mouse(SDL_MOUSEBUTTONUP, 110, 180);
    EXPECT_TRUE(input.PointerUp());
    EXPECT_FALSE(input.mouseButtonHeld);
    NextFrame();
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT);
    EXPECT_FALSE(input.PointerDown()) << "only the left button taps";
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);
    EXPECT_FALSE(input.PointerDown()) << "touches arrive as touches, not twice";
}

// A landscape window of 640 x 360 points on 1280 x 720 pixels: the play area is the middle 540
// pixels, so a click lands in its pixels, and one in a bar lies outside it, left or right.
TEST_F(InputMapping, PointsOfAPillarboxedWindowLandInThePlayArea) {
    space = {640, 360, 1280, 720, Viewport::Fit(1280, 720)};
    // The bars share what the play area leaves over: (1280 - 540) / 2 = 370.
    ASSERT_EQ(space.viewport.x, 370);
    Mouse(SDL_MOUSEBUTTONDOWN, 320, 180);   // the window's middle is the play area's middle
    EXPECT_EQ(input.PointerPosition(), Vec2(270, 360));
    NextFrame();
    Mouse(SDL_MOUSEBUTTONUP, 320, 180);
    NextFrame();
    Mouse(SDL_MOUSEBUTTONDOWN, 20, 0);
    // Positions in a bar are not clamped: 20 points are 40 pixels, which lies 330 left of the play
    // area.
    EXPECT_EQ(input.PointerPosition(), Vec2(40 - 370, 720));
    NextFrame();
    Mouse(SDL_MOUSEBUTTONUP, 20, 0);
    NextFrame();
    // The fraction is of the whole window, so 0.99 x 1280 - 370 is about 897, well past the right
    // edge at 540.
    Finger(SDL_FINGERDOWN, 7, 0.99f, 0.5f);
    EXPECT_GT(input.PointerPosition().x, 540);
    EXPECT_FLOAT_EQ(input.Touches().at(0).position.y, 360);
}

TEST_F(InputMapping, FirstFingerIsThePrimaryPointerAndEveryFingerATouch) {
    Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
    EXPECT_TRUE(input.PointerDown());
    EXPECT_EQ(input.PointerPosition(), Vec2(270, 480));
    ASSERT_EQ(input.TouchCount(), 1u);
    // Touches carry small numbers given out from 0, not SDL's finger id, which is 7 here.
    EXPECT_EQ(input.Touches()[0].id, 0);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    NextFrame();
    Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f);
    Finger(SDL_FINGERMOTION, 9, 0.6f, 0.5f);
    EXPECT_EQ(input.PointerPosition(), Vec2(270, 480)) << "a second finger does not move the pointer";
    ASSERT_EQ(input.TouchCount(), 2u);
    EXPECT_EQ(input.Touches()[1].id, 1);
    NextFrame();
    Finger(SDL_FINGERMOTION, 7, 0.5f, 0.75f);
    EXPECT_EQ(input.PointerPosition(), Vec2(540, 480));
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input.Touches()[0].delta, Vec2(270, 0));
    Finger(SDL_FINGERUP, 7, 0.5f, 0.75f);
    EXPECT_TRUE(input.PointerUp());
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
    NextFrame();
    ASSERT_EQ(input.TouchCount(), 1u) << "an ended touch is gone the next frame";
    // Finger 9 keeps number 1 and finger 7 has given 0 back, so the new touch takes 0 although it
    // stands last in the list.
    Finger(SDL_FINGERDOWN, 11, 0.1f, 0.1f);
    EXPECT_FALSE(input.PointerDown()) << "finger 9 is still down: the new one is not primary";
    EXPECT_EQ(input.Touches().back().id, 0) << "the lowest free number";
}

TEST_F(InputMapping, TypedTextArrivesAsUtf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "é1");
    Send(e);
    std::strcpy(e.text.text, "中");
    Send(e);
    // Text events within one frame are appended in order; neither replaces the other.
    EXPECT_EQ(input.TypedText(), "é1中");
}

TEST_F(InputMapping, ReleaseAllLetsGoOfEverythingHeld) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    // Starting a new frame first clears the press edges, so the releases checked below can only
    // come from ReleaseAll.
    NextFrame();
    mapper.ReleaseAll(input);
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_TRUE(input.PointerUp());
    EXPECT_TRUE(input.KeyUp(Key::Space));
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Canceled);
}

}  // namespace
}  // namespace ts::test
