/*
 * Checks that CaptureScreenshot, called during a frame's update, writes that frame once it is
 * drawn and calls back during the next one. A component makes the request and records the outcome,
 * while the test steps the app frame by frame and looks between steps. Failure is covered for a
 * path that cannot be written and for an engine with no App open, and further tests tie picture
 * size to screen size.
 */
#include "engine/scene/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/camera.h"
#include "engine/scene/sprite_renderer.h"
#include "tests/render/headless_screen.h"

namespace pk::test {
namespace {

// Asks for a capture from inside a frame, as the game's screenshot aid does.
class CaptureOnUpdate : public Component {
  public:
    std::string path;
    int results = 0;
    bool ok = false;
    std::string error;
    int resultFrame = -1;

  protected:
    void Update() override {
        // Only the first frame asks, so more than one result would mean a callback had been
        // repeated.
        if (engine().time.frameCount != 1) return;
        // The callback holds this and runs a frame later, so the component has to outlive the
        // request.
        CaptureScreenshot(path, [this](bool written, const std::string& why) {
            ++results;
            ok = written;
            error = why;
            resultFrame = engine().time.frameCount;
        });
    }
};

using Screenshot = HeadlessScreen;

TEST_F(Screenshot, CaptureWritesTheFinishedFrameAndReportsOnTheNextFrame) {
    MakeCamera({0, 0}, 5, Color::Hex(0x204060));
    MakeSpriteObject("red", {0, 0}, SolidImage(16, 16, {255, 0, 0, 255}));
    auto* shooter = engine->CreateObject("shooter")->AddComponent<CaptureOnUpdate>();
    shooter->path = TempPath("shot.png");

    app->Frame(*engine, 1.0f / 60);
    ASSERT_TRUE(std::filesystem::exists(shooter->path));
    EXPECT_EQ(shooter->results, 0);  // not inside drawing
    app->Frame(*engine, 1.0f / 60);
    EXPECT_EQ(shooter->results, 1);
    EXPECT_TRUE(shooter->ok) << shooter->error;
    EXPECT_EQ(shooter->resultFrame, 2);

    Picture p = LoadPng(shooter->path);
    EXPECT_EQ(p.width, kWidth);
    EXPECT_EQ(p.height, kHeight);
    EXPECT_EQ(p.bitsPerPixel, 24);
    // The sprite is 16 pixels at 16 per unit, one unit square around the origin, so it covers the
    // centre of the 270 x 480 picture and leaves the corner to the background.
    EXPECT_EQ(p.at(135, 240), Opaque(0xff0000));
    EXPECT_EQ(p.at(5, 5), Opaque(0x204060));
}

TEST_F(Screenshot, UnwritablePathReportsTheFailureAndTheGameGoesOn) {
    auto* shooter = engine->CreateObject("shooter")->AddComponent<CaptureOnUpdate>();
    shooter->path = TempPath("missing-folder/shot.png");
    app->Frame(*engine, 1.0f / 60);
    app->Frame(*engine, 1.0f / 60);
    EXPECT_EQ(shooter->results, 1);
    EXPECT_FALSE(shooter->ok);
    EXPECT_FALSE(shooter->error.empty());
    EXPECT_FALSE(std::filesystem::exists(shooter->path));
    app->Frame(*engine, 1.0f / 60);
    // The third frame shows that a failed request is dropped after its one report and not tried
    // again.
    EXPECT_EQ(shooter->results, 1);
}

TEST(ScreenshotWithoutScreen, ReportsThatNothingIsOpen) {
    Engine engine;
    bool called = false, ok = true;
    CaptureScreenshot("/tmp/never.png", [&](bool written, const std::string&) {
        called = true;
        ok = written;
    });
    // The callback writes to locals by reference, so the step that delivers it must run before
    // they go out of scope.
    engine.Step(1.0f / 60);
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
}

TEST_F(Screenshot, WideAndTallScreensGiveTheirOwnSizes) {
    for (auto [w, h] : {std::pair{96, 64}, std::pair{64, 200}}) {
        // The fixture's engine and app are closed before the replacement app opens, in the same
        // order as TearDown.
        engine.reset();
        app.reset();
        AppOptions options;
        options.headless = true;
        options.width = w;
        options.height = h;
        app = std::make_unique<App>(options);
        ASSERT_TRUE(app->Open());
        engine = std::make_unique<Engine>();
        MakeCamera({0, 0}, 1, Color::Hex(0x00ff00));
        Picture p = Draw();
        EXPECT_EQ(p.width, w);
        EXPECT_EQ(p.height, h);
        // With no sprites in the scene, the camera's background must reach every pixel, so a wrong
        // viewport on either axis shows up as a lower count.
        EXPECT_EQ(p.Count(Opaque(0x00ff00)), w * h);
        EXPECT_EQ(Screen::width(), w);
        EXPECT_EQ(Screen::height(), h);
    }
}

}  // namespace
}  // namespace pk::test
