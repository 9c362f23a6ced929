// A battle whose screen changes size (a resized window, a turned phone): the HUD and the cards
// lie as in a battle opened at the new size, and the camera's view is held over the field for
// the new shape at once.
#include <gtest/gtest.h>

#include <string>

#include "game/battle/camera_controller.h"
#include "tests/lobby/screen_check.h"
#include "tests/playable/battle_screen.h"

namespace pk::game::testing {
namespace {

constexpr Shape kPhone{540, 960};

TEST(BattleResize, HudAndCardsLieAsInABattleOpenedAtTheNewSize) {
    for (Shape to : {Shape{720, 1600}, Shape{1080, 1920}, Shape{960, 540}}) {
        SCOPED_TRACE(ShapeName(kPhone) + " to " + ShapeName(to));
        // The same battle, frame for frame: one opened at the new size, one resized halfway.
        UiLayout expected;
        {
            Battle fresh(0, 11, to.w, to.h);
            ASSERT_TRUE(fresh.ready());
            fresh.Frames(40);
            expected = TakeUiLayout(fresh.engine());
        }
        Battle b(0, 11, kPhone.w, kPhone.h);
        ASSERT_TRUE(b.ready());
        b.Frames(20);
        b.Resize(to.w, to.h);
        b.Frames(20);
        for (const std::string& fault : ResizeFaults(expected, b.engine(), to))
            ADD_FAILURE() << fault;
        b.Shot("resized_" + ShapeName(to) + ".png");
    }
}

TEST(BattleResize, TheViewStaysOverTheFieldForTheNewShape) {
    // Zoomed out and panned to the field's left edge in portrait, then turned on its side:
    // the wider view would show past the edge unless it is held again.
    Battle b(0, 11, kPhone.w, kPhone.h);
    ASSERT_TRUE(b.ready());
    b.Frames(10);
    Camera& camera = b.camera();
    camera.orthographicSize = 12;
    for (int pan = 0; pan < 3; ++pan) {
        b.Press(0, {20, 560});
        for (int i = 1; i <= 20; ++i)
            b.Move(0, {20 + 25.0f * i, 560});
        b.Release(0);
    }
    int mapSize = b.engine().FindObjectOfType<CameraController>()->mapSize;
    auto before = CameraController::LimitsFor(camera.orthographicSize, mapSize, 540.0f / 960);
    ASSERT_NEAR(camera.gameObject()->position().x, before.xMin, 0.01f) << "at the left edge";

    b.Resize(960, 540);
    b.Frames(1);
    auto after = CameraController::LimitsFor(camera.orthographicSize, mapSize, 960.0f / 540);
    Vec2 at = camera.gameObject()->position();
    EXPECT_GE(at.x, after.xMin - 0.01f);
    EXPECT_LE(at.x, after.xMax + 0.01f);
    EXPECT_GE(at.y, after.yMin - 0.01f);
    EXPECT_LE(at.y, after.yMax + 0.01f);
    b.Shot("turned.png");

    // Zoomed all the way out on its side the view is wider than the field: a pan leaves it
    // centred over the field instead of throwing it to one edge.
    camera.orthographicSize = 23;
    b.Press(0, {100, 270});
    for (int i = 1; i <= 20; ++i)
        b.Move(0, {100 + 30.0f * i, 270});
    b.Release(0);
    EXPECT_NEAR(camera.gameObject()->position().x, 0, 0.01f);
    b.Shot("turned_zoomed_out.png");
}

}  // namespace
}  // namespace pk::game::testing
