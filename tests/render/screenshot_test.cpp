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

TEST_F(Screenshot, CaptureWritesTheFrameItWasAskedInAndReportsOnceWritten) {
    MakeCamera({0, 0}, 5, Color::Hex(0x204060));
    GameObject* red = MakeSpriteObject("red", {0, 0}, SolidImage(16, 16, {255, 0, 0, 255}));
    auto* shooter = engine->CreateObject("shooter")->AddComponent<CaptureOnUpdate>();
    shooter->path = TempPath("shot.png");

    app->Frame(*engine, 1.0f / 60);
    EXPECT_EQ(shooter->results, 0);  // not inside drawing
    // The frames after it show something else; the file keeps the frame of the capture.
    red->GetComponent<SpriteRenderer>()->sprite =
        MakeSprite("blue", SolidImage(16, 16, {0, 0, 255, 255}), 16);
    ASSERT_TRUE(FramesUntil([&] { return shooter->results > 0; }));
    EXPECT_EQ(shooter->results, 1);
    EXPECT_TRUE(shooter->ok) << shooter->error;
    EXPECT_GE(shooter->resultFrame, 2);

    Picture p = LoadPng(shooter->path);
    EXPECT_EQ(p.width, kWidth);
    EXPECT_EQ(p.height, kHeight);
    EXPECT_EQ(p.bitsPerPixel, 24);
    EXPECT_EQ(p.at(135, 240), Opaque(0xff0000));
    EXPECT_EQ(p.at(5, 5), Opaque(0x204060));
    EXPECT_EQ(Draw().at(135, 240), Opaque(0x0000ff)) << "the screen itself moved on";
}

// Several captures in flight at once: each file is the frame it was asked in, and the answers
// come in the order asked.
TEST_F(Screenshot, CapturesInFlightTogetherEachKeepTheirFrame) {
    MakeCamera({0, 0}, 5, Color::Hex(0x000000));
    GameObject* dot = MakeSpriteObject("dot", {0, 0}, SolidImage(16, 16, {255, 255, 255, 255}));
    std::vector<std::string> answered;
    const uint32_t colours[] = {0xff0000, 0x00ff00, 0x0000ff};
    for (int i = 0; i < 3; ++i) {
        Rgba8 c = Opaque(colours[i]);
        dot->GetComponent<SpriteRenderer>()->sprite = MakeSprite("dot", SolidImage(16, 16, c), 16);
        std::string path = TempPath("shot" + std::to_string(i) + ".png");
        CaptureScreenshot(path, [&answered, path](bool ok, const std::string& why) {
            EXPECT_TRUE(ok) << why;
            answered.push_back(path);
        });
        app->Frame(*engine, 1.0f / 60);
    }
    ASSERT_TRUE(FramesUntil([&] { return answered.size() == 3; }));
    for (int i = 0; i < 3; ++i) {
        std::string path = TempPath("shot" + std::to_string(i) + ".png");
        EXPECT_EQ(answered[size_t(i)], path);
        EXPECT_EQ(LoadPng(path).at(135, 240), Opaque(colours[i])) << path;
    }
}

TEST_F(Screenshot, UnwritablePathReportsTheFailureAndTheGameGoesOn) {
    auto* shooter = engine->CreateObject("shooter")->AddComponent<CaptureOnUpdate>();
    shooter->path = TempPath("missing-folder/shot.png");
    ASSERT_TRUE(FramesUntil([&] { return shooter->results > 0; }));
    EXPECT_EQ(shooter->results, 1);
    EXPECT_FALSE(shooter->ok);
    EXPECT_FALSE(shooter->error.empty());
    EXPECT_FALSE(std::filesystem::exists(shooter->path));
    app->Frame(*engine, 1.0f / 60);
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
