/*
 * Checks that a unit's hit point bar fills, follows and keeps its place above the head. Bars gives
 * the game a bar template and a canvas, then puts in a unit whose picture has a known height;
 * within two frames the unit has its bar. HeadTop and Expected work out on their own where the bar
 * belongs, in screen pixels, and the tests compare the real bar with that after moving the unit,
 * the camera or the zoom.
 */
#include <gtest/gtest.h>

#include "engine/core/animator.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/battle/hp_slider.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"
#include "tests/playable/play_fixture.h"

namespace pk::game::testing {
namespace {

// A 32-pixel frame at 16 pixels per unit, its pivot 4 pixels up, whose highest opaque pixel is
// row 6 from the top: the picture's top is 26 - 4 = 22 pixels, 1.375 world units, above the
// unit's origin.
constexpr float kHeadAboveOrigin = 22.0f / 16;

// Image rows count downwards from the top, while the pivot is a fraction of the height from the
// bottom. Only rows 6 to 29 and columns 10 to 21 are painted, so a bar placed by the full frame
// instead of the painted part would sit 6 pixels of the picture too high.
SpriteRef Figure() {
    auto image = std::make_shared<PixelImage>(32, 32);
    for (int y = 6; y < 30; ++y)
        for (int x = 10; x < 22; ++x)
            image->at(x, y) = {200, 80, 40, 255};
    return MakeSprite("figure", image, 16, {0.5f, 4.0f / 32});
}

// Deliberately starts hidden and at 0.3, so that a full, visible bar in the first test must have
// been set up by the game.
Template Bar() {
    return Template{"Bar", [](Engine& e) {
                        GameObject* bar = CreateUIObject(e, "Bar", nullptr);
                        bar->GetComponent<RectTransform>()->sizeDelta = {96, 18};
                        bar->AddComponent<Slider>()->SetValueWithoutNotify(0.3f);
                        bar->AddComponent<HPSlider>();
                        bar->SetActive(false);
                        return bar;
                    }};
}

struct Bars {
    PlayField field;
    Unit* unit = nullptr;

    // The templates and the canvas are set before the unit's first frame, and the unit's picture
    // as well, because the bar's height depends on it.
    Bars() {
        InGameController& game = field.game();
        game.canvas = field.canvasObject();
        game.friendlyHPBar = Bar();
        game.enemyHPBar = Bar();
        GameObject* team = field.engine().Find("Player Team");
        GameObject* o = field.engine().Instantiate(PlayField::UnitTemplate(1), {4, -3}, 0, team);
        o->GetComponentInChildren<Animator>()
            ->gameObject()
            ->AddComponent<SpriteRenderer>()
            ->sprite = Figure();
        game.friendlyList.push_back(o);
        unit = o->GetComponent<Unit>();
        field.Frames(2);
    }
    HPSlider* bar() { return unit->hpBarSlider.get(); }
    // Screen pixels of the top of the unit's picture.
    Vec2 HeadTop() {
        return field.camera().WorldToScreenPoint(unit->gameObject()->position() +
                                                 Vec2{0, kHeadAboveOrigin});
    }
    // The gap is given in canvas units and the scale factor turns it into pixels: at a scale of
    // one half, 10 units would be 5 pixels.
    Vec2 Expected() { return HeadTop() + Vec2{0, HPSlider::kGap * field.canvas().scaleFactor()}; }
};

// The tolerance is a thousandth of a pixel. Failures are reported at these lines, not at the
// caller's.
void ExpectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST(HpBar, StartsFullAndShownAboveItsUnit) {
    Bars b;
    ASSERT_NE(b.bar(), nullptr);
    EXPECT_TRUE(b.bar()->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(b.bar()->slider->value(), 1);
    ExpectNear(b.bar()->gameObject()->position(), b.Expected());
}

TEST(HpBar, SitsJustAboveTheHeadAtEveryZoomAndShrinksZoomedOut) {
    Bars b;
    // Larger than a bar can be, so the first size passes and each later one is compared with the
    // size before.
    float previousWidth = 1e9f;
    for (float size : {10.0f, 16.0f, 23.0f}) {
        b.field.camera().orthographicSize = size;
        b.field.Frames(1);
        // Screen y grows upwards, so bar.y is the lower edge. It may reach half a pixel below the
        // head's top and at most 8 pixels above it. A larger orthographicSize shows more of the
        // world, which makes the unit smaller, and the bar has to narrow with it.
        Rect bar = b.bar()->GetComponent<RectTransform>()->screenRect();
        Vec2 head = b.HeadTop();
        EXPECT_NEAR(bar.x + bar.width / 2, head.x, 0.5f) << size;
        EXPECT_GE(bar.y, head.y - 0.5f) << "the bar covers the head at size " << size;
        EXPECT_LE(bar.y, head.y + 8) << "the bar floats off the head at size " << size;
        EXPECT_LT(bar.width, previousWidth) << size;
        previousWidth = bar.width;
    }
}

TEST(HpBar, FollowsItsUnitAndTheCameraInTheSameFrame) {
    Bars b;
    // Unit and camera both move before a single frame runs, so a bar placed from the previous
    // frame's position of either would miss.
    b.unit->gameObject()->SetPosition({-6, 2});
    b.field.camera().gameObject()->SetPosition({1.5f, -2});
    b.field.Frames(1);
    ExpectNear(b.bar()->gameObject()->position(), b.Expected());
}

TEST(HpBar, ShowsHitPointsAfterEachHitAndStaysWhereItWasWhenTheUnitIsGone) {
    Bars b;
    Stat* stat = b.unit->GetComponent<Stat>();
    b.unit->GetDamage(b.unit, stat->hp * 0.25f);
    // No frame has run since the hit: the bar is updated inside GetDamage. Both hits are parts of
    // the full hit points, so 1 - 0.25 - 0.5 leaves 0.25.
    EXPECT_NEAR(b.bar()->slider->value(), 0.75f, 1e-5f);
    b.unit->GetDamage(b.unit, stat->hp * 0.5f);
    EXPECT_NEAR(b.bar()->slider->value(), 0.25f, 1e-5f);

    Vec2 last = b.bar()->gameObject()->position();
    // The bar is checked through its own handle, in case it should vanish with its link to the
    // unit cut.
    Ref<HPSlider> bar = b.bar();
    b.bar()->unit = nullptr;  // as if its unit had gone without taking the bar along
    // A bar that still followed anything in the world would now shift on the screen.
    b.field.camera().gameObject()->SetPosition({3, 3});
    b.field.Frames(1);
    ASSERT_TRUE(bar);
    ExpectNear(bar->gameObject()->position(), last);
}

}  // namespace
}  // namespace pk::game::testing
