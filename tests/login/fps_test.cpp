// The frame-rate label: its moving average on unscaled time, its text, and its size taken
// from the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/app.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/scenes/development_aids.h"
#include "game/scenes/game_scenes.h"
#include "game/shell/fps.h"
#include "tests/login/temp_folder.h"
#include "tests/render/headless_screen.h"

namespace pk::game {
namespace {

class FrameRateLabel : public ::testing::Test {
  protected:
    void SetUp() override {
        GameObject* root = CreateCanvas(engine, "FPS");
        canvas = root->GetComponent<Canvas>();
        backing = CreateUIObject(engine, "Backing", root)->AddComponent<Image>();
        label = CreateUIObject(engine, "Label", root)->AddComponent<Text>();
        fps = root->AddComponent<FPS>();
        fps->canvas = canvas;
        fps->label = label;
        fps->backing = backing;
    }
    Engine engine;
    Canvas* canvas = nullptr;
    Text* label = nullptr;
    Image* backing = nullptr;
    FPS* fps = nullptr;
};

TEST_F(FrameRateLabel, StartsInfiniteAndSettlesOnTheUnscaledFrameTime) {
    EXPECT_EQ(fps->deltaTime, 0);
    EXPECT_EQ(fps->LabelText(), "0.0 ms (inf fps)");

    engine.time.timeScale = 0.5f;  // a slowed game still shows the real frame rate
    engine.Step(1.0f / 60);
    EXPECT_FLOAT_EQ(fps->deltaTime, 0.1f / 60);
    engine.Step(1.0f / 60);
    EXPECT_FLOAT_EQ(fps->deltaTime, (0.1f + 0.09f) / 60);
    for (int i = 0; i < 30; ++i)
        engine.Step(1.0f / 60);
    EXPECT_NEAR(fps->deltaTime, 1.0f / 60, 0.05f / 60);  // within 5% after 32 frames
    for (int i = 0; i < 70; ++i)
        engine.Step(1.0f / 60);
    EXPECT_EQ(label->text, "16.7 ms (60 fps)");

    // A slower machine: the label follows within a few dozen frames.
    for (int i = 0; i < 100; ++i)
        engine.Step(1.0f / 25);
    EXPECT_EQ(label->text, "40.0 ms (25 fps)");

    // A battle at 3× runs three ticks a drawn frame; the label still shows the drawn frames.
    engine.time.timeScale = 3;
    for (int i = 0; i < 100; ++i)
        engine.Step(1.0f / 25);
    EXPECT_EQ(label->text, "40.0 ms (25 fps)");
}

TEST_F(FrameRateLabel, StripSizedFromTheScreenWithTextThatFitsIt) {
    struct Case {
        float w, h;
        float stripUnits;  // (h * 2 / 100) pixels in canvas units
    };
    for (Case c : {Case{540, 960, 38}, Case{720, 1600, 38.4f}, Case{1080, 1920, 38}}) {
        SCOPED_TRACE(c.h);
        canvas->screenSize = {c.w, c.h};
        engine.Step(1.0f / 60);
        float perUnit = c.h / 1920;
        Rect strip = backing->gameObject()->GetComponent<RectTransform>()->screenRect();
        EXPECT_NEAR(strip.x, 0, 0.5f);
        EXPECT_NEAR(strip.yMax(), c.h, 0.5f);
        EXPECT_NEAR(strip.height, c.stripUnits * perUnit, 0.5f);
        EXPECT_EQ(label->alignment, TextAnchor::UpperLeft);
        EXPECT_EQ(label->color, Color::White());

        // The text's lines and width stay inside the strip and its dark backing.
        Rect r = label->gameObject()->GetComponent<RectTransform>()->screenRect();
        EXPECT_LE(r.yMax(), c.h + 0.5f);
        EXPECT_GE(r.y, strip.y - 0.5f);
        EXPECT_LE(r.xMax(), c.w + 0.5f);
        Vec2 text = label->PreferredSize() * perUnit;
        EXPECT_LE(text.y, strip.height + 0.5f);
        EXPECT_GE(label->fontSize * perUnit, strip.height / 2);  // still readable
        EXPECT_GE(strip.x + 0.5f, 0);
        EXPECT_LE(r.x + text.x, strip.xMax() + 0.5f);
        EXPECT_GT(r.x, strip.x);
    }
}

// Drawn at each screen shape the game is judged on: the text's pixels lie inside the strip,
// none on the screen's top row (a line cut at the edge) and none below the strip.
TEST(FrameRateLabelDrawn, ItsTextStaysInsideTheStripAtEachShape) {
    testing::TempFolder folder;
    for (test::ScreenShape shape : test::kJudgedShapes) {
        SCOPED_TRACE(shape.h);
        std::string error;
        std::unique_ptr<App> app = test::OpenHeadlessApp(shape.w, shape.h, &error);
        ASSERT_TRUE(app) << error;
        Engine engine;
        LaunchOptions launch;
        launch.fps = true;
        AddDevelopmentAids(engine, launch);
        for (int i = 0; i < 30; ++i)
            app->Frame(engine, 1.0f / 60);
        std::string path = (folder.path() / ("fps_" + std::to_string(shape.h) + ".png")).string();
        ASSERT_TRUE(app->SaveScreenshot(path, &error)) << error;
        test::Picture picture = test::LoadPng(path);
        ASSERT_EQ(picture.height, shape.h);

        auto bright = [](Rgba8 p) { return p.r > 200 && p.g > 200 && p.b > 200; };
        const int strip = shape.h * 2 / 100;
        int inside = 0, topRow = 0, below = 0;
        for (int y = 0; y < shape.h; ++y)
            for (int x = 0; x < shape.w / 2; ++x) {
                if (!bright(picture.at(x, y))) continue;
                if (y == shape.h - 1) ++topRow;
                if (y >= shape.h - strip)
                    ++inside;
                else
                    ++below;
            }
        EXPECT_GT(inside, strip * 4);  // the text is there
        EXPECT_EQ(topRow, 0);
        EXPECT_EQ(below, 0);
    }
}

}  // namespace
}  // namespace pk::game
