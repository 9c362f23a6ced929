/*
 * Feeds hand-built SDL events to SdlInput and checks what the engine's Input then reports, so no
 * window or device is needed. SdlInput turns positions measured from the top of the window into
 * pixels measured from the bottom, using the sizes given to SetWindowSize, which is why the
 * position tests call that first. In the tests that read Input, BeginFrame comes between feeding
 * events and checking them, and it also moves touches on from one phase to the next.
 */
#include "engine/render/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace pk {
namespace {

// A which of 0 stands for a real mouse; SDL_TOUCH_MOUSEID marks mouse events that SDL made up from
// touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

void ExpectAt(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

TEST(SdlInput, WindowPositionsBecomePixelsFromTheBottomLeft) {
    SdlInput in;
    in.SetWindowSize(540, 960, 540, 960);
    // A mouse position means the middle of its pixel: x is 0 + 0.5 and y is 960 - 0.5. Touch
    // fractions get no such half, so (0, 0) lands exactly on the top edge at 960.
    ExpectAt(in.MouseToPixel(0, 0), {0.5f, 959.5f});
    ExpectAt(in.MouseToPixel(539, 959), {539.5f, 0.5f});
    ExpectAt(in.MouseToPixel(100, 200), {100.5f, 759.5f});
    ExpectAt(in.TouchToPixel(0, 0), {0, 960});
    ExpectAt(in.TouchToPixel(0.25f, 0.75f), {135, 240});
    ExpectAt(in.TouchToPixel(1, 1), {540, 0});

    // A high-density window: 270 x 480 points over 540 x 960 pixels.
    in.SetWindowSize(270, 480, 540, 960);
    // Each point covers two pixels, and the half is added before scaling: (0 + 0.5) * 2 = 1
    // across, and 960 - 1 = 959 up.
    ExpectAt(in.MouseToPixel(0, 0), {1, 959});
    ExpectAt(in.MouseToPixel(269, 479), {539, 1});
    ExpectAt(in.TouchToPixel(0.25f, 0.75f), {135, 240});
}

TEST(SdlInput, TheMouseIsFingerZeroWithMovementUpwardsPositive) {
    SdlInput in;
    in.SetWindowSize(540, 960, 540, 960);
    Input input;
    in.Feed(MouseMotion(5, 5), input);  // hovering is no touch
    input.BeginFrame();
    EXPECT_EQ(input.touchCount(), 0);
    in.Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200), input);
    input.BeginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, Input::kMouseFinger);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    ExpectAt(input.GetTouch(0).position, {100.5f, 759.5f});

    in.Feed(MouseMotion(110, 190), input);  // right and up the screen
    input.BeginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // y went from 960 - 200.5 = 759.5 to 960 - 190.5 = 769.5, so a smaller window y gives a
    // positive delta.
    ExpectAt(input.GetTouch(0).deltaPosition, {10, 10});

    in.Feed(MouseButton(SDL_MOUSEBUTTONUP, 110, 190), input);
    input.BeginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is reported for one frame and is gone at the next BeginFrame.
    input.BeginFrame();
    EXPECT_EQ(input.touchCount(), 0);

    // Right button and hovering move nothing.
    in.Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, 0, SDL_BUTTON_RIGHT), input);
    in.Feed(MouseMotion(50, 50), input);
    input.BeginFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(SdlInput, TouchFingersAreNumberedFromOneAndNumbersAreReused) {
    SdlInput in;
    in.SetWindowSize(540, 960, 540, 960);
    Input input;
    in.Feed(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f), input);
    in.Feed(Finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f), input);
    // What SDL synthesises from the same touches must not add fingers.
    EXPECT_FALSE(in.Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 135, 720, SDL_TOUCH_MOUSEID), input));
    EXPECT_FALSE(in.Feed(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f, SDL_MOUSE_TOUCHID), input));
    input.BeginFrame();
    ASSERT_EQ(input.touchCount(), 2);
    ASSERT_NE(input.FindTouch(1), nullptr);
    ASSERT_NE(input.FindTouch(2), nullptr);
    // 0.25 * 540 = 135 across and (1 - 0.75) * 960 = 240 up.
    ExpectAt(input.FindTouch(1)->position, {135, 240});
    ExpectAt(input.FindTouch(2)->position, {270, 480});

    in.Feed(Finger(SDL_FINGERMOTION, 99, 0.5f, 0.25f), input);
    in.Feed(Finger(SDL_FINGERUP, 77, 0.25f, 0.75f), input);
    input.BeginFrame();
    // The finger rose from 480 to (1 - 0.25) * 960 = 720, a delta of 240.
    ExpectAt(input.FindTouch(2)->deltaPosition, {0, 240});
    EXPECT_EQ(input.FindTouch(1)->phase, TouchPhase::Ended);
    // Finger 77 has ended and finger 99 still holds number 2, so the newcomer takes the lowest
    // free number, 1.
    in.Feed(Finger(SDL_FINGERDOWN, 55, 0.9f, 0.1f), input);
    input.BeginFrame();
    ASSERT_NE(input.FindTouch(1), nullptr);  // 77's number, free again
    ExpectAt(input.FindTouch(1)->position, {486, 864});
    // Fingers 99 and 55; the lifted 77 no longer counts.
    EXPECT_EQ(in.fingersDown(), 2);
}

TEST(SdlInput, WheelZoomsAtTheCursorInPixels) {
    SdlInput in;
    in.SetWindowSize(540, 960, 540, 960);
    Input input;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    // Differs from the whole-step y on purpose: the 1.5 expected below shows that the precise
    // value is the one used.
    e.wheel.preciseY = 1.5f;
    e.wheel.mouseX = 20;
    e.wheel.mouseY = 60;
    EXPECT_TRUE(in.Feed(e, input));
    input.BeginFrame();
    EXPECT_FLOAT_EQ(input.wheelDelta(), 1.5f);
    ExpectAt(input.wheelPosition(), {20.5f, 899.5f});
    // SDL sets this when the system reverses scrolling, and the sign is turned back, so the same
    // 1.5 arrives as -1.5.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    in.Feed(e, input);
    input.BeginFrame();
    EXPECT_FLOAT_EQ(input.wheelDelta(), -1.5f);
}

// Letters and digits keep their character codes, both Enter keys share one engine key, and a key
// with no counterpart, such as left shift, becomes kKeyUnknown.
TEST(SdlInput, KeysMapToTheEngineKeys) {
    struct Case {
        SDL_Keycode sdl;
        int key;
    };
    for (Case c : {Case{SDLK_s, 's'}, Case{SDLK_0, '0'}, Case{SDLK_SPACE, kKeySpace},
                   Case{SDLK_RETURN, kKeyReturn}, Case{SDLK_KP_ENTER, kKeyReturn},
                   Case{SDLK_BACKSPACE, kKeyBackspace}, Case{SDLK_ESCAPE, kKeyEscape},
                   Case{SDLK_LEFT, kKeyLeft}, Case{SDLK_END, kKeyEnd}, Case{SDLK_F1, kKeyF1},
                   Case{SDLK_F12, kKeyF12}, Case{SDLK_LSHIFT, kKeyUnknown}})
        EXPECT_EQ(SdlInput::KeyFromSdl(c.sdl), c.key) << c.sdl;
}

TEST(SdlInput, HeldEditingKeysRepeatOtherKeysGoDownOnce) {
    SdlInput in;
    Input input;
    in.Feed(Key(SDL_KEYDOWN, SDLK_s), input);
    in.Feed(Key(SDL_KEYDOWN, SDLK_BACKSPACE), input);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown('s'));
    EXPECT_TRUE(input.GetKeyDown(kKeyBackspace));
    // The same repeat event is treated in two ways: for a letter it leaves the key held with no
    // new press, while for Backspace it counts as another press, so holding it keeps deleting.
    in.Feed(Key(SDL_KEYDOWN, SDLK_s, true), input);
    in.Feed(Key(SDL_KEYDOWN, SDLK_BACKSPACE, true), input);
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyDown('s'));
    EXPECT_TRUE(input.GetKey('s'));
    EXPECT_TRUE(input.GetKeyDown(kKeyBackspace));
    in.Feed(Key(SDL_KEYUP, SDLK_s), input);
    input.BeginFrame();
    EXPECT_FALSE(input.GetKey('s'));
}

TEST(SdlInput, TextAndCompositionReachTheInput) {
    SdlInput in;
    Input input;
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    // The event's text is a small fixed array; one Hangul character takes three UTF-8 bytes and
    // the terminator, so it fits.
    std::strcpy(edit.edit.text, "ㅎ");
    in.Feed(edit, input);
    input.BeginFrame();
    EXPECT_EQ(input.composition(), "ㅎ");
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "한");
    in.Feed(text, input);
    input.BeginFrame();
    EXPECT_EQ(input.typedText(), "한");
    // Committed text ends the composition by itself; no empty editing event was fed.
    EXPECT_EQ(input.composition(), "");
}

}  // namespace
}  // namespace pk
