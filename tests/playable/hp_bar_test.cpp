#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/battle/hp_slider.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"
#include "tests/playable/play_fixture.h"

namespace pk::game::testing {
namespace {

Template Bar() {
    return Template{"Bar", [](Engine& e) {
                        GameObject* bar = CreateUIObject(e, "Bar", nullptr);
                        bar->AddComponent<Slider>()->SetValueWithoutNotify(0.3f);
                        bar->AddComponent<HPSlider>();
                        bar->SetActive(false);
                        return bar;
                    }};
}

struct Bars {
    PlayField field;
    Unit* unit = nullptr;

    Bars() {
        InGameController& game = field.game();
        game.canvas = field.canvasObject();
        game.friendlyHPBar = Bar();
        game.enemyHPBar = Bar();
        GameObject* team = field.engine().Find("Player Team");
        GameObject* o = field.engine().Instantiate(PlayField::UnitTemplate(1), {4, -3}, 0, team);
        game.friendlyList.push_back(o);
        unit = o->GetComponent<Unit>();
        field.Frames(2);
    }
    HPSlider* bar() { return unit->hpBarSlider.get(); }
    Vec2 Expected() {
        // 160 pixels on the 1920-high screen: 80 on this 960-high one.
        return field.camera().WorldToScreenPoint(unit->gameObject()->position()) + Vec2{0, 80};
    }
};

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

TEST(HpBar, FollowsItsUnitAndTheCameraInTheSameFrame) {
    Bars b;
    b.unit->gameObject()->SetPosition({-6, 2});
    b.field.camera().gameObject()->SetPosition({1.5f, -2});
    b.field.Frames(1);
    ExpectNear(b.bar()->gameObject()->position(), b.Expected());
}

TEST(HpBar, ShowsHitPointsAfterEachHitAndStaysWhereItWasWhenTheUnitIsGone) {
    Bars b;
    Stat* stat = b.unit->GetComponent<Stat>();
    b.unit->GetDamage(b.unit, stat->hp * 0.25f);
    EXPECT_NEAR(b.bar()->slider->value(), 0.75f, 1e-5f);
    b.unit->GetDamage(b.unit, stat->hp * 0.5f);
    EXPECT_NEAR(b.bar()->slider->value(), 0.25f, 1e-5f);

    Vec2 last = b.bar()->gameObject()->position();
    Ref<HPSlider> bar = b.bar();
    b.bar()->unit = nullptr;  // as if its unit had gone without taking the bar along
    b.field.camera().gameObject()->SetPosition({3, 3});
    b.field.Frames(1);
    ASSERT_TRUE(bar);
    ExpectNear(bar->gameObject()->position(), last);
}

}  // namespace
}  // namespace pk::game::testing
