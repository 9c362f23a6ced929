#include <gtest/gtest.h>

#include "tests/playable/play_fixture.h"

namespace pk::game::testing {
namespace {

// 540 / 960 = 0.5625; the cast keeps the division in floating point.
constexpr float kAspect = float(PlayField::kWidth) / PlayField::kHeight;

struct CameraField : PlayField {
    explicit CameraField(float size = 15) : PlayField(Setup(size)) { Frames(1); }
    // Static because it supplies the base class's constructor argument, before this object exists.
    static FieldSetup Setup(float size) {
        FieldSetup s;
        s.cameraSize = size;
        return s;
    }
    Vec2 cameraPos() { return camera().gameObject()->position(); }
    Vec2 WorldUnder(Vec2 pixel) { return camera().ScreenToWorldPoint(pixel); }
    float size() { return camera().orthographicSize; }
};

void ExpectNear(Vec2 a, Vec2 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

TEST(BattleCamera, ClampBoundsForNineBySixteen) {
    // The expected numbers fit a half extent of 20 + size / 2 less half the view. At size 10 that
    // is 25 - 5.625 = 19.375 sideways and 25 - 10 = 15 downwards; at size 23 it is 31.5 - 12.9375
    // = 18.5625 and 8.5. The top is tighter by 0.38 of the size: 15 - 3.8 = 11.2 and 8.5 - 8.74 =
    // -0.24, so at size 23 even y = 0 is out of bounds.
    struct Case {
        float size;
        CameraController::Bounds expected;
    } cases[] = {{10, {-19.375f, 19.375f, -15, 11.2f}}, {23, {-18.5625f, 18.5625f, -8.5f, -0.24f}}};
    for (const Case& c : cases) {
        CameraController::Bounds b = CameraController::LimitsFor(c.size, 20, 9.0f / 16);
        EXPECT_NEAR(b.xMin, c.expected.xMin, 1e-4f) << c.size;
        EXPECT_NEAR(b.xMax, c.expected.xMax, 1e-4f) << c.size;
        EXPECT_NEAR(b.yMin, c.expected.yMin, 1e-4f) << c.size;
        EXPECT_NEAR(b.yMax, c.expected.yMax, 1e-4f) << c.size;
    }
}

TEST(BattleCamera, ClampHoldsWithinTheBoundsAndCentresOnAnEmptyRange) {
    // Fully zoomed out on a 16:9 screen the view is wider than the field: no x is allowed.
    CameraController::Bounds wide = CameraController::LimitsFor(23, 20, 16.0f / 9);
    ASSERT_GT(wide.xMin, wide.xMax);
    CameraController::Bounds tall = CameraController::LimitsFor(10, 20, 9.0f / 16);
    struct Case {
        CameraController::Bounds bounds;
        Vec2 pos, expected;
    } cases[] = {
        {tall, {3, -2}, {3, -2}},
        {tall, {-40, 40}, {tall.xMin, tall.yMax}},
        {tall, {40, -40}, {tall.xMax, tall.yMin}},
        {wide, {-30, -5}, {(wide.xMin + wide.xMax) / 2, -5}},
        {wide, {30, 5}, {(wide.xMin + wide.xMax) / 2, wide.yMax}},
    };
    for (const Case& c : cases)
        ExpectNear(CameraController::Clamped(c.pos, c.bounds), c.expected);
}

TEST(BattleCamera, PanFollowsTheFingerFromTheSecondFrame) {
    CameraField f;
    Vec2 start{270, 400};
    f.fingers().Press(0, start);
    Vec2 grabbed = f.WorldUnder(start);
    EXPECT_EQ(f.cameraPos(), Vec2(0, 0)) << "the first frame of a touch only remembers";
    Vec2 finger = start;
    // The steps add up to 58 by 90 pixels, under 3 units each way at 32 pixels per unit, so no
    // bound stops the view and the grabbed point can stay under the finger.
    for (Vec2 step : {Vec2{30, 40}, Vec2{-12, 55}, Vec2{40, -5}}) {
        finger += step;
        f.fingers().MoveTo(0, finger);
        ExpectNear(f.WorldUnder(finger), grabbed);
    }
    EXPECT_EQ(f.size(), 15) << "panning never zooms";
    f.fingers().Release(0);
}

TEST(BattleCamera, PanStopsAtTheClampBounds) {
    CameraField f(10);
    CameraController::Bounds b = CameraController::LimitsFor(10, 20, kAspect);
    f.fingers().Press(0, {500, 900});
    for (int i = 1; i <= 60; ++i)
        f.fingers().MoveTo(0, {500 - 20.0f * i, 900 - 30.0f * i});
    // Dragging down-left shows the upper right of the field.
    ExpectNear(f.cameraPos(), {b.xMax, b.yMax});
    f.fingers().Release(0);
    f.fingers().Press(0, {20, 20});
    for (int i = 1; i <= 60; ++i)
        f.fingers().MoveTo(0, {20 + 20.0f * i, 20 + 30.0f * i});
    ExpectNear(f.cameraPos(), {b.xMin, b.yMin});
}

TEST(BattleCamera, PinchZoomsAboutTheFingers) {
    CameraField f(15);
    Vec2 a{200, 500}, b{340, 460};
    f.fingers().Press(0, a);
    f.fingers().Press(1, b);
    Vec2 middle = (a + b) * 0.5f;
    Vec2 anchored = f.WorldUnder(middle);
    // Spread by a fifth while drifting right: the point under the middle stays under it.
    a = {180, 510};
    // The distance grows from about 145.6 to 203.8 pixels, a factor of 1.4, so the size should
    // drop from 15 to about 10.71.
    b = {376, 454};
    f.fingers().MoveTo(0, a);
    f.fingers().MoveTo(1, b);
    float expected = 15 * Distance({200, 500}, {340, 460}) / Distance(a, b);
    EXPECT_NEAR(f.size(), expected, 1e-3f);
    ExpectNear(f.WorldUnder((a + b) * 0.5f), anchored, 2e-3f);
}

TEST(BattleCamera, PinchStopsExactlyAtTheSizeLimits) {
    CameraField f(15);
    f.fingers().Press(0, {250, 480});
    f.fingers().Press(1, {290, 480});
    // The gap goes from 40 to 440 pixels, which unclamped would bring the size to about 1.4.
    // Closing it again multiplies the minimum by far more than the maximum allows, so both limits
    // are really hit and can be compared exactly.
    for (int i = 1; i <= 10; ++i) {
        f.fingers().MoveTo(0, {250 - 20.0f * i, 480});
        f.fingers().MoveTo(1, {290 + 20.0f * i, 480});
    }
    EXPECT_EQ(f.size(), CameraController::kMinSize);
    for (int i = 9; i >= 0; --i) {
        f.fingers().MoveTo(0, {250 - 20.0f * i, 480});
        f.fingers().MoveTo(1, {290 + 20.0f * i, 480});
    }
    EXPECT_EQ(f.size(), CameraController::kMaxSize);
    // The fingers stay on the middle row, so the view starts at y = 0, above the top bound of
    // -0.24 that holds at size 23.
    CameraController::Bounds bounds = CameraController::LimitsFor(23, 20, kAspect);
    Vec2 p = f.cameraPos();
    EXPECT_GE(p.y, bounds.yMin - 1e-4f);
    EXPECT_LE(p.y, bounds.yMax + 1e-4f) << "zooming out near the top pushes the view back";
}

TEST(BattleCamera, ANewPinchDoesNotJump) {
    CameraField f(15);
    f.fingers().Press(0, {200, 480});
    f.fingers().Press(1, {340, 480});
    // Leaves a moved pinch behind, 160 pixels wide. Were its positions kept, the next one, about
    // 512 pixels wide, would read as a spread and zoom in at once.
    f.fingers().MoveTo(1, {360, 480});
    f.fingers().Release(0);
    f.fingers().Release(1);
    f.Frames(1);  // a lifted finger still counts in the frame it left
    float size = f.size();
    Vec2 pos = f.cameraPos();
    f.fingers().Press(0, {100, 300});
    f.fingers().Press(1, {420, 700});
    EXPECT_EQ(f.size(), size);
    EXPECT_EQ(f.cameraPos(), pos);
}

TEST(BattleCamera, ThreeFingersFreezeAndTwoContinueFromBefore) {
    CameraField f(15);
    f.fingers().Press(0, {200, 480});
    f.fingers().Press(1, {340, 480});
    Vec2 pos = f.cameraPos();
    float size = f.size();
    f.fingers().Press(2, {270, 200});
    f.fingers().MoveTo(0, {190, 480});
    f.fingers().MoveTo(1, {350, 480});
    f.fingers().MoveTo(2, {100, 100});
    EXPECT_EQ(f.cameraPos(), pos);
    EXPECT_EQ(f.size(), size);
    f.fingers().Release(2);
    // Finger 2 still counts in the frame it leaves, so the pinch resumes one frame later and takes
    // the whole change from 140 to 160 pixels: 15 * 140 / 160 = 13.125.
    f.Frames(1);
    // The pinch goes on from the positions remembered before the third finger came.
    EXPECT_NEAR(f.size(), 15 * 140.0f / 160.0f, 1e-3f);
}

TEST(BattleCamera, TouchesAreIgnoredWhileACardIsPressed) {
    CameraField f(15);
    // One entry blocks both fingers, though 7 is the number of neither. Only EXPECTs follow before
    // the erase: a failing ASSERT would return early and leave the set filled for later tests.
    CameraController::heldCards.insert(7);
    f.fingers().Press(0, {270, 480});
    f.fingers().MoveTo(0, {300, 600});
    f.fingers().Press(1, {100, 100});
    f.fingers().MoveTo(1, {50, 20});
    EXPECT_EQ(f.cameraPos(), Vec2(0, 0));
    EXPECT_EQ(f.size(), 15);
    EXPECT_FALSE(f.cameraController().touchPrevPos[0]);
    EXPECT_FALSE(f.cameraController().touchPrevPos[1]);
    CameraController::heldCards.erase(7);
}

TEST(BattleCamera, NothingHappensOrIsRememberedWhileTheBattleIsNotRunning) {
    CameraField f(15);
    f.fingers().Press(0, {270, 480});
    f.fingers().MoveTo(0, {280, 490});
    // An ASSERT, since the next line dereferences the entry.
    ASSERT_TRUE(f.cameraController().touchPrevPos[0]);
    Vec2 remembered = *f.cameraController().touchPrevPos[0];
    Vec2 pos = f.cameraPos();
    f.game().GameOver();  // over; a paused battle can still be looked over
    f.fingers().MoveTo(0, {400, 700});
    f.fingers().Release(0);
    f.Frames(2);
    EXPECT_EQ(f.cameraPos(), pos);
    ASSERT_TRUE(f.cameraController().touchPrevPos[0]) << "not even forgotten";
    EXPECT_EQ(*f.cameraController().touchPrevPos[0], remembered);
}

TEST(BattleCamera, WheelZoomsAboutTheCursorWithinTheLimits) {
    CameraField f(15);
    // Away from the screen's middle, so a zoom about the centre would fail the anchor check.
    Vec2 cursor{400, 300};
    Vec2 anchored = f.WorldUnder(cursor);
    f.engine().input.Wheel(cursor, 1);
    f.Frames(1);
    EXPECT_NEAR(f.size(), 15 * CameraController::kWheelStep, 1e-4f);
    ExpectNear(f.WorldUnder(cursor), anchored);
    for (int i = 0; i < 20; ++i) {
        f.engine().input.Wheel(cursor, 1);
        f.Frames(1);
    }
    EXPECT_EQ(f.size(), CameraController::kMinSize);
    for (int i = 0; i < 30; ++i) {
        f.engine().input.Wheel(cursor, -1);
        f.Frames(1);
    }
    EXPECT_EQ(f.size(), CameraController::kMaxSize);
}

TEST(BattleCamera, LiftingAnyOfThreeFingersNeverMakesTheViewJump) {
    // Lifting finger 2 is covered by the freeze test above. Here the remaining pair is a different
    // one: about 289 pixels apart instead of 140, so comparing it with the old pair would roughly
    // halve the size.
    for (int lifted : {0, 1}) {
        SCOPED_TRACE(lifted);
        CameraField f(15);
        Vec2 at[3] = {{200, 480}, {340, 480}, {270, 200}};
        f.fingers().Press(0, at[0]);
        f.fingers().Press(1, at[1]);
        f.fingers().Press(2, at[2]);
        Vec2 pos = f.cameraPos();
        float size = f.size();
        f.fingers().Release(lifted);
        f.Frames(2);
        EXPECT_NEAR(f.size(), size, 1e-4f) << "two fingers that did not move leave the zoom";
        ExpectNear(f.cameraPos(), pos);
        // The two left pinch from where they are.
        int a = lifted == 0 ? 1 : 0;
        // Ten pixels stretch the gap from about 288.6 to 298.3, giving a size near 14.5, inside
        // the 14 to 16 window that a jump would leave.
        f.fingers().MoveTo(a, at[a] + Vec2{0, 10});
        EXPECT_NE(f.size(), size);
        EXPECT_GT(f.size(), 14.0f);
        EXPECT_LT(f.size(), 16.0f);
    }
}

}  // namespace
}  // namespace pk::game::testing
