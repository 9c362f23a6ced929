// The frame-rate label: its moving average on unscaled time, its text, and its size taken
// from the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/shell/fps.h"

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
        EXPECT_NEAR(r.yMax(), c.h, 0.5f);
        EXPECT_LE(r.xMax(), c.w + 0.5f);
        Vec2 text = label->PreferredSize() * perUnit;
        EXPECT_LE(text.y, strip.height + 0.5f);
        EXPECT_GE(label->fontSize * perUnit, strip.height - perUnit);  // no smaller than needed
        EXPECT_GE(strip.x + 0.5f, 0);
        EXPECT_LE(r.x + text.x, strip.xMax() + 0.5f);
        EXPECT_GT(r.x, strip.x);
    }
}

}  // namespace
}  // namespace pk::game
