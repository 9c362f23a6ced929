// What a fight looks like: a flash on every hit, a puff where a unit falls, the keep's damaged
// look below half its hit points.
#include <gtest/gtest.h>

#include "engine/core/animator.h"
#include "engine/scene/sprite_renderer.h"
#include "game/battle/hit_feedback.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"
#include "tests/playable/play_fixture.h"

namespace pk::game::testing {
namespace {

// The pixels are the same for each name. Tests tell the standing and the damaged picture apart by
// which sprite object is set, not by how it looks.
SpriteRef Picture(const char* name) {
    return MakeSprite(name, std::make_shared<PixelImage>(4, 4, Rgba8{90, 90, 90, 255}));
}

// One unit of kind 1 on the player's side, entered in friendlyList as a deployed unit would be.
struct Fighter {
    PlayField field;
    Unit* unit = nullptr;
    Stat* stat = nullptr;
    SpriteRenderer* picture = nullptr;
    HitFeedback* feedback = nullptr;

    Fighter() {
        GameObject* team = field.engine().Find("Player Team");
        GameObject* o = field.engine().Instantiate(PlayField::UnitTemplate(1), {2, 2}, 0, team);
        field.game().friendlyList.push_back(o);
        picture =
            o->GetComponentInChildren<Animator>()->gameObject()->AddComponent<SpriteRenderer>();
        // The picture is set before HitFeedback is added and before a frame runs, so this is the
        // look the unit has to return to.
        picture->sprite = Picture("standing");
        feedback = o->AddComponent<HitFeedback>();
        unit = o->GetComponent<Unit>();
        stat = o->GetComponent<Stat>();
        field.Frames(2);
    }
    // Puffs already marked for destruction are left out, as the engine may still list them. Each
    // match adds true, that is 1, to the count.
    int Puffs() {
        int n = 0;
        for (SpriteRenderer* r : field.engine().FindObjectsOfType<SpriteRenderer>())
            n += r->gameObject()->name == "Puff" && !r->gameObject()->destroyPending();
        return n;
    }
};

TEST(HitFeedback, EachHitFlashesThePictureForAMoment) {
    Fighter f;
    EXPECT_EQ(f.picture->flash, 0) << "no flash before any hit";
    for (int hit = 0; hit < 2; ++hit) {
        // The unit serves as its own opponent. One point of damage is enough for a flash, and the
        // second round shows that a finished flash can start again.
        f.unit->GetDamage(f.unit, 1);
        f.field.Frames(1);
        EXPECT_GT(f.picture->flash, 0.5f) << "hit " << hit;
        // Turning the time into whole frames can drop part of one; the two extra frames make up
        // for that.
        f.field.Frames(int(HitFeedback::kFlashSeconds * 60) + 2);
        EXPECT_EQ(f.picture->flash, 0) << "the flash outlasts its time after hit " << hit;
    }
    // Healing is no hit.
    f.stat->currentHP += 5;
    f.field.Frames(1);
    EXPECT_EQ(f.picture->flash, 0);
}

TEST(HitFeedback, AFallingUnitLeavesOnePuffThatGoesAway) {
    Fighter f;
    EXPECT_EQ(f.Puffs(), 0);
    // Twice the full hit points, so that one blow is sure to bring the unit down.
    f.unit->GetDamage(f.unit, f.stat->hp * 2);
    f.field.Frames(1);
    EXPECT_EQ(f.Puffs(), 1);
    f.field.Frames(10);
    EXPECT_EQ(f.Puffs(), 1) << "one puff per fall, however many frames it lies there";
    // By now 72 frames, 1.2 seconds, have passed since the fall.
    f.field.Frames(60);
    EXPECT_EQ(f.Puffs(), 0) << "the puff stays on the field";
}

// The hit points are written directly, with no call to GetDamage, so the look has to follow the
// value from frame to frame. The last step, from 0.4 up to 0.55, shows that healing brings the
// standing picture back.
TEST(HitFeedback, ADamagedLookBelowHalfTheHitPoints) {
    Fighter f;
    SpriteRef standing = f.picture->sprite;
    f.feedback->damagedSprite = Picture("damaged");
    struct Case {
        float fraction;
        bool damaged;
    };
    for (Case c : {Case{0.6f, false}, Case{0.4f, true}, Case{0.55f, false}}) {
        f.stat->currentHP = f.stat->hp * c.fraction;
        f.field.Frames(1);
        EXPECT_EQ(f.picture->sprite == f.feedback->damagedSprite, c.damaged) << c.fraction;
        if (!c.damaged) {
            EXPECT_EQ(f.picture->sprite, standing) << c.fraction;
        }
    }
}

}  // namespace
}  // namespace pk::game::testing
