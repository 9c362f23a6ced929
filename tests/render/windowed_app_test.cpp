// The windowed loop on SDL's dummy video driver: a real window and renderer without a
// display, fed with SDL events pushed onto SDL's queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/app.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "tests/render/headless_screen.h"

namespace pk::test {
namespace {

// Every test gets a fresh window and a fresh engine. The two are separate objects that meet only
// when a test hands the engine to Frame or Run.
class WindowedApp : public ::testing::Test {
  protected:
    void SetUp() override {
        log::SetStderr(false);
        AppOptions options;
        options.width = 180;
        options.height = 320;
        app = std::make_unique<App>(options);
        std::string error;
        ASSERT_TRUE(app->Open(&error)) << error;
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        // The engine goes before the app, the reverse of the order in SetUp.
        engine.reset();
        app.reset();
        log::SetStderr(true);
    }
    // SDL_PushEvent copies the event, so a local one will do. It returns 1 when the event was
    // queued and 0 when a filter dropped it, which also counts as a failure here.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    std::unique_ptr<App> app;
    std::unique_ptr<Engine> engine;
};

TEST_F(WindowedApp, OpensAWindowOfTheChosenSizeWithSound) {
    EXPECT_EQ(app->width(), 180);
    EXPECT_EQ(app->height(), 320);
    EXPECT_EQ(Screen::width(), 180);
    EXPECT_EQ(Screen::height(), 320);
    EXPECT_TRUE(app->soundOpen());
    EXPECT_TRUE(app->Frame(*engine, 1.0f / 60));
}

TEST_F(WindowedApp, MouseEventsReachTheEngineAsFingerZeroFromTheBottomLeft) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 20;
    down.button.y = 300;  // near the bottom of the window
    Push(down);
    app->Frame(*engine, 1.0f / 60);
    ASSERT_EQ(engine->input.touchCount(), 1);
    EXPECT_EQ(engine->input.GetTouch(0).fingerId, Input::kMouseFinger);
    // A touch sits at the centre of its pixel and y is flipped: x is 20 + 0.5 = 20.5, y is 320 -
    // 300 - 0.5 = 19.5.
    EXPECT_NEAR(engine->input.GetTouch(0).position.x, 20.5f, 1e-3f);
    EXPECT_NEAR(engine->input.GetTouch(0).position.y, 19.5f, 1e-3f);

    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    Push(up);
    app->Frame(*engine, 1.0f / 60);
    // A released touch stays readable for the frame in which it ended.
    EXPECT_EQ(engine->input.GetTouch(0).phase, TouchPhase::Ended);
}

// The input method is on only while a field has the focus: typing elsewhere never composes.
TEST_F(WindowedApp, SdlTextInputRunsWhileAFieldIsFocused) {
    engine->CreateObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = CreateCanvas(*engine);
    GameObject* o = CreateUIObject(*engine, "Field", canvas);
    o->GetComponent<RectTransform>()->sizeDelta = {600, 200};
    o->AddComponent<Image>();
    auto* field = o->AddComponent<InputField>();
    app->Frame(*engine, 1.0f / 60);
    EXPECT_FALSE(SDL_IsTextInputActive());
    field->ActivateInputField();
    EXPECT_TRUE(SDL_IsTextInputActive());
    // What SDL's input method sends reaches the field.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "성", sizeof text.text.text);
    Push(text);
    app->Frame(*engine, 1.0f / 60);
    EXPECT_EQ(field->text(), "성");
    field->DeactivateInputField();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(WindowedApp, ClosingTheWindowEndsTheLoop) {
    engine->time.targetFrameRate = 0;  // unpaced
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // The quit event is queued before the loop starts, so Run returns 1 instead of going on to its
    // limit of 100.
    EXPECT_EQ(app->Run(*engine, 100), 1);
}

TEST_F(WindowedApp, TheFinishedFrameCanBeSavedBeforeItIsShown) {
    GameObject* cam = engine->CreateObject("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = Color::Hex(0x336699);
    std::string path = ::testing::TempDir() + "pk-windowed-frame.png";
    bool saved = false;
    engine->time.targetFrameRate = 0;
    // Frames are counted from 1, so the third call is the last one; saved stays false if the
    // callback never gets there or the file cannot be written.
    app->Run(*engine, 3, [&](int frame) {
        if (frame == 3) saved = app->SaveScreenshot(path);
    });
    ASSERT_TRUE(saved);
    Picture p = LoadPng(path);
    EXPECT_EQ(p.width, 180);
    EXPECT_EQ(p.height, 320);
    // The scene holds nothing but the camera, so its background must fill all 57600 pixels.
    EXPECT_EQ(p.Count(Opaque(0x336699)), 180 * 320);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace pk::test
