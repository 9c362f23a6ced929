/*
 * Draws UI elements on a small headless screen and checks exact pixels, colour counts or the
 * spread of ink, then tests text layout without drawing. The drawing tests build elements under
 * one canvas, change their properties and call Draw, which returns the picture to inspect.
 * Expected positions come from the scale of 0.25 pixels per unit and from rectangles centred on
 * the screen, so changing the fixture's screen size would invalidate the numbers. No camera is
 * made, and the tests count on black wherever no element draws.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/text_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/render/headless_screen.h"

namespace pk::test {
namespace {

// 270 x 480 pixels: the canvas is 1080 x 1920 units at 0.25 pixels per unit.
constexpr Rgba8 kRed = {230, 40, 40, 255};
constexpr Rgba8 kGreen = {40, 200, 60, 255};
constexpr Rgba8 kBlue = {40, 60, 230, 255};
constexpr Rgba8 kBlack = {0, 0, 0, 255};

class UiDrawing : public HeadlessScreen {
  protected:
    // The base SetUp creates the engine that the canvas is built in, so it has to run first.
    void SetUp() override {
        HeadlessScreen::SetUp();
        canvas = CreateCanvas(*engine);
    }

    // A 400 x 200 unit (100 x 50 pixel) element centred on the screen: pixels x 85..184,
    // y 215..264.
    template <class T>
    T* Element(const std::string& name, GameObject* parent = nullptr, Vec2 size = {400, 200}) {
        // Without a parent the element goes directly under the canvas.
        GameObject* o = CreateUIObject(*engine, name, parent ? parent : canvas);
        o->GetComponent<RectTransform>()->sizeDelta = size;
        return o->AddComponent<T>();
    }

    // Pixels of the picture inside a rectangle that differ from black.
    static int Ink(const Picture& p, int x0, int y0, int x1, int y1) {
        // x1 and y1 are exclusive, and the rectangle must lie inside the picture because at() does
        // no range check.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!(p.at(x, y) == kBlack)) ++n;
        return n;
    }
    // The mean x of the inked pixels.
    static double InkCentreX(const Picture& p) {
        // Only pixels with red above 128 count, which leaves out the faint edges of smoothed
        // glyphs. The result is -1 when nothing qualifies, a value no real mean can take.
        double sum = 0;
        int n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y).r > 128) sum += x, ++n;
        return n ? sum / n : -1;
    }

    GameObject* canvas = nullptr;
};

TEST_F(UiDrawing, PlainImageFillsItsRectangle) {
    Element<Image>("panel")->color = Color::Hex(0xe62828);
    Picture p = Draw();
    // Two opposite corner pixels are inside and the next pixels out to the left, right and top are
    // not, so a shift of one pixel fails the test. The hex colour 0xe62828 is kRed: 0xe6 is 230
    // and 0x28 is 40.
    EXPECT_EQ(p.at(85, 215), kRed);
    EXPECT_EQ(p.at(184, 264), kRed);
    EXPECT_EQ(p.at(84, 240), kBlack);
    EXPECT_EQ(p.at(185, 240), kBlack);
    EXPECT_EQ(p.at(135, 265), kBlack);
    EXPECT_EQ(p.Count(kRed), 100 * 50);
}

TEST_F(UiDrawing, NineSliceKeepsItsCornersAndStretchesTheMiddle) {
    auto image = std::make_shared<PixelImage>(3, 3, kGreen);  // edges green
    image->at(0, 0) = image->at(2, 0) = image->at(0, 2) = image->at(2, 2) = kRed;
    image->at(1, 1) = kBlue;
    // Copied so that the test has a sprite of its own whose borders it can set.
    auto sprite = std::make_shared<Sprite>(*MakeSprite("frame", image));
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 1;
    Image* frame = Element<Image>("frame");
    frame->sprite = sprite;
    frame->type = Image::Type::Sliced;
    frame->sliceScale = 16;  // one sprite pixel = 16 units = 4 screen pixels
    Picture p = Draw();
    EXPECT_EQ(p.at(85, 215), kRed);
    EXPECT_EQ(p.at(88, 218), kRed);
    EXPECT_EQ(p.at(184, 264), kRed);
    EXPECT_EQ(p.at(135, 216), kGreen);  // bottom edge
    EXPECT_EQ(p.at(86, 240), kGreen);   // left edge
    EXPECT_EQ(p.at(88, 240), kGreen);
    EXPECT_EQ(p.at(89, 240), kBlue);
    EXPECT_EQ(p.at(135, 240), kBlue);
    EXPECT_EQ(p.Count(kRed), 4 * 16);
    // The corners take 4 pixels at each end, leaving 100 - 8 = 92 by 50 - 8 = 42 for the middle.
    EXPECT_EQ(p.Count(kBlue), 92 * 42);

    // Too small for its borders: they shrink evenly and the corners meet.
    frame->GetComponent<RectTransform>()->sizeDelta = {24, 24};  // 6 x 6 pixels
    Picture small = Draw();
    // Two borders of 4 pixels need 8 but only 6 are there, so each shrinks to 3. Four corners of 3
    // x 3 make 36 pixels, the whole 6 x 6 element.
    EXPECT_EQ(small.Count(kRed), 4 * 9);
    EXPECT_EQ(small.Count(kGreen) + small.Count(kBlue), 0);
}

TEST_F(UiDrawing, FilledImageShowsItsShareFromTheChosenSide) {
    auto sprite = MakeSprite("bar", SolidImage(8, 2, kGreen));
    Image* left = Element<Image>("left");
    left->sprite = sprite;
    left->type = Image::Type::Filled;
    left->fillAmount = 0.25f;
    left->GetComponent<RectTransform>()->anchoredPosition = {0, 400};  // 100 px higher
    Image* right = Element<Image>("right");
    right->sprite = sprite;
    right->type = Image::Type::Filled;
    right->fillAmount = 0.5f;
    // Origin 1 fills from the right, while the left bar keeps the default origin.
    right->fillOrigin = 1;
    Picture p = Draw();
    // A quarter of 100 pixels is 25, so the left bar covers x 85 to 109. The right bar's half
    // covers x 135 to 184.
    EXPECT_EQ(p.at(86, 340), kGreen);
    EXPECT_EQ(p.at(109, 340), kGreen);
    EXPECT_EQ(p.at(111, 340), kBlack);
    EXPECT_EQ(p.at(134, 240), kBlack);
    EXPECT_EQ(p.at(136, 240), kGreen);
    EXPECT_EQ(p.Count(kGreen), 25 * 50 + 50 * 50);
}

TEST_F(UiDrawing, MaskClipsChildrenAndCanvasGroupFadesThem) {
    Image* viewport = Element<Image>("viewport");
    // With alpha 0 the viewport paints nothing itself, so the red count below measures the mask
    // alone.
    viewport->color = Color::Hex(0x000000, 0);
    viewport->gameObject()->AddComponent<RectMask>();
    Element<Image>("content", viewport->gameObject(), {800, 800})->color = Color::Hex(0xe62828);

    Image* faded = Element<Image>("faded", nullptr, {200, 200});
    faded->GetComponent<RectTransform>()->anchoredPosition = {0, -600};
    faded->color = Color::White();
    faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Picture p = Draw();
    EXPECT_EQ(p.Count(kRed), 100 * 50);  // only the viewport's part of the 200 x 200 content
    // Inside the content, which reaches up to y 339, but above the viewport's top row at 264.
    EXPECT_EQ(p.at(135, 280), kBlack);
    // The element's centre is 600 * 0.25 = 150 pixels below 240, at y 90. White at half alpha over
    // black is about 128.
    EXPECT_TRUE(Near(p.at(135, 90), {128, 128, 128, 255}, 2)) << int(p.at(135, 90).r);
}

TEST_F(UiDrawing, KoreanTextRendersVisibleGlyphs) {
    ASSERT_TRUE(app->renderer().text().ok()) << app->renderer().text().error();
    Text* label = Element<Text>("label", nullptr, {800, 300});
    label->text = "성공";
    label->fontSize = 160;  // 40 pixels
    label->alignment = TextAnchor::MiddleCenter;
    Picture p = Draw();
    // The label is 200 x 75 pixels centred on the screen, y 202.5 to 277.5, so the box is widened
    // to whole rows. Too little ink would mean missing glyphs, and more than half the box would
    // mean solid blocks.
    int ink = Ink(p, 35, 202, 235, 278);
    EXPECT_GT(ink, 300);
    EXPECT_LT(ink, 200 * 76 / 2);
    EXPECT_EQ(Ink(p, 0, 0, kWidth, kHeight), ink);  // nothing outside the label
    // Glyph shapes are not symmetric, so the centre of their ink may miss the label's centre by a
    // few pixels.
    EXPECT_NEAR(InkCentreX(p), 135, 6);
}

TEST_F(UiDrawing, TextFollowsItsAlignmentAndColour) {
    Text* label = Element<Text>("label", nullptr, {1000, 300});
    label->text = "HP 100";
    label->fontSize = 120;
    label->color = Color::Hex(0xff0000);
    label->alignment = TextAnchor::MiddleLeft;
    double leftX = InkCentreX(Draw());
    label->alignment = TextAnchor::MiddleRight;
    Picture right = Draw();
    double rightX = InkCentreX(right);
    // The label spans x 10 to 259, so text that ignored its alignment would sit near 135 and fail
    // both limits.
    EXPECT_LT(leftX, 100);
    EXPECT_GT(rightX, 170);
    EXPECT_EQ(right.Count([](Rgba8 c) { return c.g > 40 || c.b > 40; }), 0);  // red only
}

TEST_F(UiDrawing, FocusedInputFieldShowsItsCaret) {
    Image* box = Element<Image>("field");
    box->color = Color::Hex(0x000000);
    auto* field = box->gameObject()->AddComponent<InputField>();
    Text* shown = Element<Text>("text", box->gameObject());
    shown->color = Color::White();
    shown->fontSize = 120;  // a 30-pixel line: the caret is 24 pixels high
    field->textComponent = shown;
    // The box is black and the field empty, so any ink in this area once the field is focused must
    // be the caret.
    int unfocused = Ink(Draw(), 85, 215, 185, 265);
    field->ActivateInputField();
    ASSERT_TRUE(field->isFocused());
    int focused = Ink(Draw(), 85, 215, 185, 265);
    EXPECT_EQ(unfocused, 0);
    EXPECT_GE(focused, 24);
}

TEST(TextLayout, WrapsBetweenWordsAndInsideLongWords) {
    // Measuring and wrapping need only the font, so no renderer is passed.
    TextRenderer text(nullptr);
    ASSERT_TRUE(text.ok()) << text.error();
    // Widths are given as multiples of a measured word, so the cases hold whatever the font's
    // exact metrics. Room for 1.5 words takes one per line, and 2.6 takes two and a space but not
    // three. A width of 0 turns wrapping off, and empty text still yields one empty line.
    float word = text.LineWidth("가나다", 40, false);
    struct Case {
        std::string in;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"가나다 가나다 가나다", word * 1.5f, {"가나다", "가나다", "가나다"}},
        {"가나다 가나다 가나다", word * 2.6f, {"가나다 가나다", "가나다"}},
        {"가나다 가나다", 0, {"가나다 가나다"}},
        {"가나다\n\n가나다", 0, {"가나다", "", "가나다"}},
        {"가나다가나다", word * 1.1f, {"가나다", "가나다"}},
        {"", word, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text.Wrap(c.in, 40, false, c.width), c.lines) << c.in << " at " << c.width;
}

TEST(TextLayout, MeasureUsesTheFontAndIsInstalledForTheUi) {
    TextRenderer text(nullptr);
    ASSERT_TRUE(text.ok());
    Vec2 narrow = text.Measure("iiii", 40, 0), wide = text.Measure("WWWW", 40, 0);
    EXPECT_GT(wide.x, narrow.x * 2);
    EXPECT_EQ(wide.y, 40);
    // Height is the number of lines times the font size: 3 * 40 = 120.
    EXPECT_EQ(text.Measure("a\nb\nc", 40, 0).y, 120);

    AppOptions options;
    options.headless = true;
    App app(options);
    ASSERT_TRUE(app.Open());
    // Opening the App is what connects Text::MeasureText to the real font, so it must agree with
    // the renderer measured directly.
    EXPECT_FLOAT_EQ(Text::MeasureText("WWWW", 40, 0).x, wide.x);
    EXPECT_NE(Text::MeasureText("WWWW", 40, 0).x, Text::MeasureText("iiii", 40, 0).x);
}

TEST(TextLayout, MissingFontGivesOneErrorNamingThePackage) {
    std::vector<std::string> errors;
    // The capture writes to a local vector by reference, so the previous one is put back before
    // the vector goes away.
    auto previous = log::SetCapture([&](log::Level level, std::string_view line) {
        if (level == log::Level::Error) errors.emplace_back(line);
    });
    log::SetStderr(false);
    {
        TextRenderer text(nullptr, "/nonexistent/font.ttf", "/nonexistent/bold.ttf");
        EXPECT_FALSE(text.ok());
        EXPECT_NE(text.error().find("fonts-nanum"), std::string::npos) << text.error();
        // Using the renderer without a font must neither crash nor log again; the count of one
        // error below covers the constructor and both of these calls.
        text.Measure("글자", 40, 0);
        text.Wrap("글자 글자", 40, false, 10);
    }
    log::SetCapture(previous);
    log::SetStderr(true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("fonts-nanum"), std::string::npos);
}

}  // namespace
}  // namespace pk::test
