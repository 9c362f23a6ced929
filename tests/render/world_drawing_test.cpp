/*
 * Draws small scenes through the renderer and checks the pixels that come back, then checks the
 * camera's conversions between world and screen without drawing. WorldDrawing gives each drawing
 * test a camera at the origin; a test adds objects, calls Draw and reads the returned picture,
 * whose y grows upward like the world's. CameraMapping builds its own engine for each case and
 * changes the shared screen size, which it puts back afterwards. The last test steps and draws by
 * hand, because it asks the renderer for its verdict between the two.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "engine/render/renderer.h"
#include "engine/scene/camera.h"
#include "engine/scene/light2d.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/render/headless_screen.h"

namespace pk::test {
namespace {

// 270 x 480 pixels at orthographic size 5: 48 pixels per world unit, the world origin at
// pixel (135, 240) while the camera sits at the origin.
constexpr Rgba8 kBackground = Opaque(0x102030);
constexpr Rgba8 kRed = {230, 40, 40, 255};
constexpr Rgba8 kBlue = {40, 60, 230, 255};
constexpr Rgba8 kWhite = {255, 255, 255, 255};

// The base SetUp has to run first, since the camera is made in the engine it prepares. Size 5 is
// half the view's height, so 10 units span the 480 rows.
class WorldDrawing : public HeadlessScreen {
  protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        MakeCamera({0, 0}, 5, Color::Hex(0x102030));
    }
};

TEST_F(WorldDrawing, ScreenshotOfAKnownSceneHasItsSizeAndItsSpriteWhereTheCameraPutsIt) {
    MakeSpriteObject("red", {1, 2}, SolidImage(16, 16, kRed));  // one world unit, centred
    Picture p = Draw();
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    EXPECT_EQ(p.bitsPerPixel, 24);

    // Centre (135 + 48, 240 + 96); covers x 159..206 and y 312..359.
    EXPECT_EQ(p.at(183, 336), kRed);
    EXPECT_EQ(p.at(159, 312), kRed);
    EXPECT_EQ(p.at(206, 359), kRed);
    // One pixel beyond each of the four edges, so a sprite shifted or grown by a single pixel
    // fails.
    EXPECT_EQ(p.at(158, 336), kBackground);
    EXPECT_EQ(p.at(207, 336), kBackground);
    EXPECT_EQ(p.at(183, 311), kBackground);
    EXPECT_EQ(p.at(183, 360), kBackground);
    // Exact counts also rule out blended edge pixels: 2304 are red and the other 127296 are
    // untouched background.
    EXPECT_EQ(p.Count(kRed), 48 * 48);
    EXPECT_EQ(p.Count(kBackground), kWidth * kHeight - 48 * 48);
}

TEST_F(WorldDrawing, MovingTheCameraMovesTheWorldTheOtherWay) {
    MakeSpriteObject("red", {1, 2}, SolidImage(16, 16, kRed));
    // With the camera on the sprite, the sprite lands in the middle of the screen and covers x
    // 111..158 and y 216..263.
    Camera::main()->gameObject()->SetPosition({1, 2});
    Picture p = Draw();
    EXPECT_EQ(p.at(135, 240), kRed);
    EXPECT_EQ(p.at(111, 216), kRed);
    EXPECT_EQ(p.at(110, 240), kBackground);
    EXPECT_EQ(p.Count(kRed), 48 * 48);
}

TEST_F(WorldDrawing, HigherSortingOrderDrawsOnTopAndWithinAnOrderTheLowerSprite) {
    // Same place, different orders: the higher order wins whatever the creation order.
    MakeSpriteObject("red", {-1.5f, 0}, SolidImage(16, 16, kRed), 16, 1);
    // Blue is created last, so it would cover red if creation order decided.
    MakeSpriteObject("blue", {-1.5f, 0}, SolidImage(16, 16, kBlue), 16, 0);
    // Same order, overlapping: the lower one (smaller y) is nearer and drawn on top.
    MakeSpriteObject("blueLow", {1.5f, -0.25f}, SolidImage(16, 16, kBlue), 16, 0);
    // A quarter unit is 12 pixels, so blue covers y 204..251 and red 228..275. They share
    // 228..251, where blue must win although it was created first.
    MakeSpriteObject("redHigh", {1.5f, 0.25f}, SolidImage(16, 16, kRed), 16, 0);
    Picture p = Draw();
    EXPECT_EQ(p.at(135 - 72, 240), kRed);
    EXPECT_EQ(p.at(135 + 72, 240), kBlue);           // the overlap
    EXPECT_EQ(p.at(135 + 72, 240 + 12 + 20), kRed);  // only the upper one reaches here
    EXPECT_EQ(p.at(135 + 72, 240 - 12 - 20), kBlue);
}

TEST_F(WorldDrawing, NegativeXScaleMirrorsTheSpriteAboutItsPivot) {
    auto image = std::make_shared<PixelImage>(2, 1, kRed);
    // At 1 pixel per unit each image pixel becomes a 48 pixel square: red covers x 87..134 and
    // blue 135..182. The checks at 111 and 159 hit their centres.
    image->at(1, 0) = kBlue;  // red on the left, blue on the right
    GameObject* plain = MakeSpriteObject("plain", {0, 2}, image, 1);
    GameObject* flipped = MakeSpriteObject("flipped", {0, -2}, image, 1);
    // The pivot is the sprite's centre, so mirroring swaps the colours but leaves the covered area
    // where it was.
    flipped->localScale = {-1, 1};
    (void)plain;
    Picture p = Draw();
    EXPECT_EQ(p.at(135 - 24, 240 + 96), kRed);
    EXPECT_EQ(p.at(135 + 24, 240 + 96), kBlue);
    EXPECT_EQ(p.at(135 - 24, 240 - 96), kBlue);
    EXPECT_EQ(p.at(135 + 24, 240 - 96), kRed);
}

TEST_F(WorldDrawing, RotationTurnsTheSpriteCounterClockwise) {
    // A bar 2 units wide and a quarter high, with a red right end.
    auto image = std::make_shared<PixelImage>(8, 1, kWhite);
    // At 4 pixels per unit the bar is 96 by 12 screen pixels, and the red end lies 36 to 48 pixels
    // from the centre. Turned by 90 degrees it covers y 276..287, which holds the checked 280; a
    // clockwise turn would put it at the bottom.
    image->at(7, 0) = kRed;
    GameObject* bar = MakeSpriteObject("bar", {0, 0}, image, 4);
    bar->SetRotation(90);
    Picture p = Draw();
    EXPECT_EQ(p.at(135, 240 + 40), kRed);  // the right end now points up
    EXPECT_EQ(p.at(135, 240 - 30), kWhite);
    EXPECT_EQ(p.at(135 + 30, 240), kBackground);
    EXPECT_EQ(p.at(135 - 30, 240), kBackground);
}

TEST_F(WorldDrawing, TintAlphaAndParentScaleApply) {
    GameObject* green = MakeSpriteObject("green", {-2, 3}, SolidImage(16, 16, kWhite));
    // The tint multiplies the image's colour, so white turns into exactly the tint.
    green->GetComponent<SpriteRenderer>()->color = {0, 1, 0, 1};
    GameObject* faint = MakeSpriteObject("faint", {2, 3}, SolidImage(16, 16, kWhite));
    faint->GetComponent<SpriteRenderer>()->color = {1, 1, 1, 0.5f};
    GameObject* parent = engine->CreateObject("parent");
    parent->localScale = {2, 2};
    parent->SetPosition({0, -2});
    GameObject* child = MakeSpriteObject("child", {0, 0}, SolidImage(16, 16, kRed));
    // Passing false keeps the child's local position and scale, so it takes on the parent's: it is
    // drawn at (0, -2) and twice as large, 96 pixels a side. Keeping its world placement would
    // leave it at 48.
    child->SetParent(parent, false);
    Picture p = Draw();
    EXPECT_EQ(p.at(135 - 96, 240 + 144), Opaque(0x00ff00));
    // Half white over the background.
    EXPECT_TRUE(Near(p.at(135 + 96, 240 + 144), {136, 143, 151, 255}, 3))
        << int(p.at(135 + 96, 240 + 144).r);
    // Only the child is red, so the count alone proves its doubled size.
    EXPECT_EQ(p.Count(kRed), 96 * 96);
}

TEST_F(WorldDrawing, LightAddsAGlowThatGrowsWithIntensityAndEndsAtItsRadius) {
    // On black, whatever is not zero comes from a light.
    Camera::main()->backgroundColor = Color::Black();
    auto addLight = [&](Vec2 at, float intensity) {
        GameObject* o = engine->CreateObject("light");
        o->SetPosition(at);
        auto* l = o->AddComponent<Light2D>();
        l->color = Color::White();
        l->radius = 1.5f;
        l->intensity = intensity;
    };
    // The lights lie 120 pixels above and below the centre and reach 72 pixels (1.5 units), so
    // they never overlap and each can be measured alone.
    addLight({0, 2.5f}, 4);
    addLight({0, -2.5f}, 5);
    Picture p = Draw();
    int dim = p.at(135, 240 + 120).r, bright = p.at(135, 240 - 120).r;
    EXPECT_GT(dim, 90);
    EXPECT_GT(bright, dim);
    // A saturated centre would hide further growth, so the brighter light has to stay below full
    // white.
    EXPECT_LT(bright, 255);
    // 80 pixels to the side is just past the 72 pixel reach; the screen's centre, 120 pixels from
    // both lights, must be dark too.
    EXPECT_EQ(p.at(135 + 80, 240 + 120), Opaque(0));  // beyond 1.5 units
    EXPECT_EQ(p.at(135, 240), Opaque(0));
}

TEST_F(WorldDrawing, WithoutACameraOnlyTheUiWouldShow) {
    // Destroyed at once, so that no camera is left when Draw runs. The sprite is then not drawn
    // and the whole picture is black.
    engine->DestroyImmediate(Camera::main()->gameObject());
    MakeSpriteObject("red", {0, 0}, SolidImage(16, 16, kRed));
    Picture p = Draw();
    EXPECT_EQ(p.Count(Opaque(0)), kWidth * kHeight);
}

TEST_F(WorldDrawing, AnimatedSpritesShowTheirCurrentFrame) {
    GameObject* o = MakeSpriteObject("anim", {0, 0}, SolidImage(16, 16, kRed));
    Picture first = Draw();
    // Swapping the sprite on the same component is all an animation has to do; the second picture
    // must not reuse the image of the first.
    o->GetComponent<SpriteRenderer>()->sprite = pk::MakeSprite("blue", SolidImage(16, 16, kBlue));
    Picture second = Draw();
    EXPECT_EQ(first.at(135, 240), kRed);
    EXPECT_EQ(second.at(135, 240), kBlue);
}

// One camera and screen to test: size is half the view's height in world units, width and height
// are the screen's pixels.
struct CameraCase {
    float size;
    Vec2 position;
    int width, height;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case in words instead of
// raw bytes.
void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << "size " << c.size << " at (" << c.position.x << ", " << c.position.y << ") on "
        << c.width << "x" << c.height;
}

class CameraMapping : public ::testing::TestWithParam<CameraCase> {
  protected:
    // The screen size is static and outlives the test, so a fixed size is put back lest one case's
    // size leak into later tests.
    void TearDown() override { Screen::SetSize(540, 960); }
};

TEST_P(CameraMapping, WorldToScreenAndBackRoundTrips) {
    const CameraCase c = GetParam();
    Screen::SetSize(c.width, c.height);
    Engine engine;
    GameObject* o = engine.CreateObject("Main Camera");
    o->SetPosition(c.position);
    Camera* cam = o->AddComponent<Camera>();
    cam->orthographicSize = c.size;
    ASSERT_EQ(Camera::main(), cam);
    EXPECT_EQ(cam->pixelWidth(), c.width);
    EXPECT_EQ(cam->pixelHeight(), c.height);

    // The camera's position is the screen's centre; the view's top edge is the top row.
    Vec2 centre = cam->WorldToScreenPoint(c.position);
    EXPECT_NEAR(centre.x, c.width / 2.0f, 1e-3f);
    EXPECT_NEAR(centre.y, c.height / 2.0f, 1e-3f);
    Vec2 top = cam->WorldToScreenPoint(c.position + Vec2{0, c.size});
    EXPECT_NEAR(top.y, float(c.height), 1e-2f);
    // Screen (0, 0) is the bottom left corner of the view. For size 5 on 540x960 at the origin
    // that is (-2.8125, -5), as half the width is 5 * 540 / 960.
    Vec2 corner = cam->ScreenToWorldPoint({0, 0});
    Rect view = cam->ViewRect();
    EXPECT_NEAR(corner.x, view.x, 1e-3f);
    EXPECT_NEAR(corner.y, view.y, 1e-3f);
    EXPECT_NEAR(view.width / view.height, float(c.width) / c.height, 1e-4f);

    // Some of these points lie outside the view, so the conversion must not clamp to the screen.
    for (Vec2 w : {Vec2{0, 0}, Vec2{-20, 20}, Vec2{13.25f, -7.5f}, c.position + Vec2{3, 1}}) {
        Vec2 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint(w));
        EXPECT_NEAR(back.x, w.x, 1e-3f);
        EXPECT_NEAR(back.y, w.y, 1e-3f);
    }
    // The bound is looser in pixels: at size 0.5 on 777 rows a unit is 777 pixels, and float steps
    // near 100 (about 0.0000076) grow to roughly 0.006 pixel.
    for (Vec2 s : {Vec2{0, 0}, Vec2{float(c.width), float(c.height)}, Vec2{17.5f, 401}}) {
        Vec2 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s));
        EXPECT_NEAR(back.x, s.x, 1e-2f);
        EXPECT_NEAR(back.y, s.y, 1e-2f);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CameraMapping,
                         ::testing::Values(CameraCase{5, {0, 0}, 540, 960},
                                           CameraCase{10, {-19.375f, -15}, 540, 960},
                                           CameraCase{23, {18.5f, -0.24f}, 1080, 1920},
                                           CameraCase{7.5f, {3, 4}, 960, 540},
                                           CameraCase{0.5f, {100, -100}, 333, 777}));

// Both ways of being passed over come before the usable camera: a disabled component and an
// inactive object. Once the first is enabled again it wins, so the order of creation decides, not
// the order of enabling.
TEST(CameraMain, IsTheFirstEnabledCameraOnAnActiveObject) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* off = engine.CreateObject("off")->AddComponent<Camera>();
    off->SetEnabled(false);
    GameObject* hidden = engine.CreateObject("hidden");
    hidden->AddComponent<Camera>();
    hidden->SetActive(false);
    Camera* on = engine.CreateObject("on")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), on);
    off->SetEnabled(true);
    EXPECT_EQ(Camera::main(), off);
}

// A frame that would look like the last one drawn is told apart from one that would not: the
// windowed loop leaves the first kind undrawn.
TEST_F(WorldDrawing, AFrameIsChangedOnlyWhenItsPictureWouldBe) {
    GameObject* red = MakeSpriteObject("red", {1, 2}, SolidImage(16, 16, kRed));
    auto* torch = engine->CreateObject("Torch")->AddComponent<Light2D>();
    torch->radius = 2;
    torch->intensity = 4;
    GameObject* label = CreateUIObject(*engine, "Label", CreateCanvas(*engine, "Canvas"));
    auto* text = label->AddComponent<Text>();
    text->text = "처치 0";
    Renderer& renderer = app->renderer();
    // Changed looks at the scene as the step leaves it, so each check follows a Step.
    engine->Step(1.0f / 60);
    EXPECT_TRUE(renderer.Changed(*engine)) << "nothing drawn yet";
    renderer.Draw(*engine);

    // The cases run in order on one scene and their changes add up; each is compared with the
    // picture drawn for the case before. A light's intensity going from 4 to 4.4 does not count as
    // a change, while its radius does.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changed;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a light's flicker", [&] { torch->intensity = 4.4f; }, false},
        {"a sprite moves",
         [&] {
             red->SetPosition({1.25f, 2});
         },
         true},
        {"a sprite's tint", [&] { red->GetComponent<SpriteRenderer>()->color.a = 0.5f; }, true},
        {"a hit's flash", [&] { red->GetComponent<SpriteRenderer>()->flash = 0.7f; }, true},
        {"a label's text", [&] { text->text = "처치 1"; }, true},
        {"a label's colour", [&] { text->color = Color::Hex(0xff0000); }, true},
        {"the light grows", [&] { torch->radius = 3; }, true},
        {"the camera pans",
         [&] {
             Camera::main()->gameObject()->SetPosition({0.5f, 0});
         },
         true},
    };
    for (const Case& c : cases) {
        c.change();
        engine->Step(1.0f / 60);
        EXPECT_EQ(renderer.Changed(*engine), c.changed) << c.what;
        // Drawing makes this scene the new reference, so asking again without a change must give
        // false.
        renderer.Draw(*engine);
        EXPECT_FALSE(renderer.Changed(*engine)) << "drawn, yet changed: " << c.what;
    }
}

}  // namespace
}  // namespace pk::test
