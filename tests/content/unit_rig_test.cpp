/*
 * Drives unit rigs the way game code would, by setting animator floats and triggers, and then
 * steps a real engine by a fixed time. After the steps the tests compare the renderer's sprite
 * with the frame expected from UnitFrames, or read the rig's state and frame index. RigTest keeps
 * one unit ready and Shows judges it by the number and side last given to Make. Inputs take effect
 * only during a step, so each change is followed by at least one before anything is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/sprite_renderer.h"
#include "game/content/art.h"
#include "game/content/unit_rig.h"

namespace pk::game {
namespace {

// At a hundredth of a second, step counts read directly as time: 25 steps are 0.25 s.
constexpr float kDt = 0.01f;

class RigTest : public ::testing::Test {
  protected:
    Engine engine;
    int unitNumber = 3;
    int side = kSideFriend;
    GameObject* object = nullptr;
    UnitRig* rig = nullptr;
    Animator* animator = nullptr;
    SpriteRenderer* renderer = nullptr;

    // Can be called again within a test: the fixture then points at the new unit, while the
    // earlier one stays in the engine. The number must be a valid one, because Shows looks up
    // frames by the number asked for and not by the one the rig settled on.
    void Make(int n, int s = kSideFriend) {
        unitNumber = n, side = s;
        object = engine.CreateObject("unit");
        rig = AttachUnitRig(object, n, s);
        animator = object->GetComponent<Animator>();
        renderer = object->GetComponent<SpriteRenderer>();
    }
    void SetUp() override { Make(3); }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            engine.Step(kDt);
    }
    // Looks at the sprite actually on the renderer, not at the rig's own state, so a rig that
    // changes state without updating the picture fails.
    bool Shows(AnimState s, int frame) const {
        return renderer->sprite == UnitFrames(unitNumber, s, side)[frame];
    }
};

TEST_F(RigTest, AttachGivesAnimatorRendererAndFirstIdleFrame) {
    ASSERT_TRUE(animator && renderer);
    EXPECT_EQ(rig->animator.get(), animator);
    EXPECT_TRUE(Shows(AnimState::Idle, 0));
    // Attaching again reuses what is there.
    EXPECT_EQ(AttachUnitRig(object, 3), rig);
    // A second attach that added components instead of finding them would make these counts 2.
    EXPECT_EQ(object->GetComponents<Animator>().size(), 1u);
    EXPECT_EQ(object->GetComponents<SpriteRenderer>().size(), 1u);
}

TEST_F(RigTest, RunStateChoosesWalkOrIdle) {
    struct Case {
        float runState;
        AnimState expected;
    };
    // The values 0.2 and 0.5 lie on either side of the switch, so they pin it to somewhere between
    // them.
    for (Case c : {Case{0, AnimState::Idle}, Case{0.2f, AnimState::Idle},
                   Case{0.5f, AnimState::Walk}, Case{1, AnimState::Walk}}) {
        animator->SetFloat("RunState", c.runState);
        Step(1);
        EXPECT_EQ(rig->state(), c.expected) << "RunState " << c.runState;
        EXPECT_TRUE(Shows(c.expected, rig->frameIndex()));
    }
}

TEST_F(RigTest, WalkCyclesOnEngineTimeAndFreezesWhenTimeStops) {
    animator->SetFloat("RunState", 0.5f);
    Step(1);   // the first frame's clock
    Step(25);  // 0.26 s at 0.12 s a frame
    EXPECT_TRUE(Shows(AnimState::Walk, 2));
    Step(25);  // 0.51 s: round the cycle of four
    EXPECT_TRUE(Shows(AnimState::Walk, 0));
    // With time running, 30 more steps would bring the walk to about 0.8 s, which is frame 6 of
    // 0.12 s each and so frame 2 of the cycle. Staying on frame 0 shows that the clock stood
    // still.
    engine.time.timeScale = 0;
    Step(30);
    EXPECT_TRUE(Shows(AnimState::Walk, 0));
}

TEST_F(RigTest, AttackPlaysTheChosenAttackOnceThenReturns) {
    struct Case {
        float normalState, runState;
        AnimState attack, after;
    };
    for (Case c : {Case{0, 0, AnimState::MeleeAttack, AnimState::Idle},
                   Case{0.5f, 0, AnimState::RangedAttack, AnimState::Idle},
                   Case{1, 0.5f, AnimState::MagicAttack, AnimState::Walk}}) {
        // NormalState picks the attack: 0 melee, 0.5 ranged, 1 magic. RunState does not disturb
        // the attack and only decides what follows, so the last case ends in Walk.
        animator->SetFloat("NormalState", c.normalState);
        animator->SetFloat("RunState", c.runState);
        animator->SetFloat("AttackSpeed", 1);
        animator->SetTrigger("Attack");
        Step(1);
        // The rig uses the trigger up when it starts the attack; left set, it would start the
        // swing again on later steps.
        EXPECT_FALSE(animator->IsTriggerSet("Attack"));
        EXPECT_TRUE(Shows(c.attack, 0)) << AnimStateName(c.attack);
        Step(55);  // 0.55 s: the last of four 0.15 s frames
        EXPECT_TRUE(Shows(c.attack, 3)) << AnimStateName(c.attack);
        Step(10);  // 0.65 s: done
        EXPECT_EQ(rig->state(), c.after) << AnimStateName(c.attack);
    }
}

// One engine at a time: each case makes its own.
TEST(RigSpeed, AttackSpeedScalesThePlayback) {
    struct Case {
        float speed;
        int steps;
        int frame;  // -1: the attack is over
    };
    // Steps are counted after the one that starts the attack, and a frame lasts 0.15 s divided by
    // the speed. At speed 2, 20 steps give 0.2 / 0.075 = 2.67, so frame 2, and 35 steps pass the
    // end at 0.3 s. At 0.5, 0.35 / 0.3 gives frame 1. A speed of 0 plays like 1, so an unset speed
    // cannot freeze a unit in its attack.
    const Case cases[] = {{1, 10, 0}, {2, 10, 1},  {1, 20, 1},    {2, 20, 2},
                          {1, 35, 2}, {2, 35, -1}, {0.5f, 35, 1}, {0, 20, 1}};
    for (const Case& c : cases) {
        Engine fresh;
        GameObject* o = fresh.CreateObject("unit");
        UnitRig* r = AttachUnitRig(o, 5);
        Animator* a = o->GetComponent<Animator>();
        a->SetFloat("AttackSpeed", c.speed);
        a->SetTrigger("Attack");
        fresh.Step(kDt);
        for (int i = 0; i < c.steps; ++i)
            fresh.Step(kDt);
        if (c.frame < 0) {
            EXPECT_EQ(r->state(), AnimState::Idle) << "speed " << c.speed;
        } else {
            EXPECT_EQ(r->state(), AnimState::MeleeAttack) << "speed " << c.speed;
            EXPECT_EQ(r->frameIndex(), c.frame) << "speed " << c.speed << " after " << c.steps;
        }
    }
}

TEST_F(RigTest, NewAttackRestartsTheSwing) {
    animator->SetTrigger("Attack");
    // The first step starts the swing, leaving 0.39 s of play: 0.39 / 0.15 = 2.6, so frame 2.
    // Without a restart the next step would still show frame 2.
    Step(40);
    EXPECT_EQ(rig->frameIndex(), 2);
    animator->SetTrigger("Attack");
    Step(1);
    EXPECT_EQ(rig->state(), AnimState::MeleeAttack);
    EXPECT_EQ(rig->frameIndex(), 0);
}

TEST_F(RigTest, DieInterruptsAndHoldsTheLastFrame) {
    animator->SetFloat("RunState", 0.5f);
    animator->SetTrigger("Attack");
    Step(20);
    animator->SetTrigger("Die");
    Step(1);
    EXPECT_TRUE(Shows(AnimState::Death, 0));
    Step(31);  // 0.31 s
    EXPECT_TRUE(Shows(AnimState::Death, 2));
    // Five more seconds are far beyond the end, so death must hold its last frame and not go back
    // to idle or walk.
    Step(500);
    EXPECT_TRUE(Shows(AnimState::Death, 3));
    // Nothing brings a dead unit back.
    animator->SetTrigger("Attack");
    animator->SetFloat("RunState", 0);
    Step(30);
    EXPECT_TRUE(rig->dead());
    EXPECT_TRUE(Shows(AnimState::Death, 3));
    // A dead unit still clears the trigger, so no attack is left waiting.
    EXPECT_FALSE(animator->IsTriggerSet("Attack"));
}

TEST_F(RigTest, AnimatorSpeedScalesEveryAnimation) {
    // Unlike AttackSpeed this also speeds up the walk; at normal speed 13 steps would only reach
    // frame 1.
    animator->speed = 2;
    animator->SetFloat("RunState", 0.5f);
    Step(1);
    Step(13);  // 0.13 s at double speed: 0.26 s of walk
    EXPECT_TRUE(Shows(AnimState::Walk, 2));
}

TEST_F(RigTest, FoeSideShowsTheFoeColours) {
    Make(11, kSideFoe);
    EXPECT_TRUE(Shows(AnimState::Idle, 0));
    // Makes sure the two sides have separate sprites, since otherwise the check above could not
    // tell them apart.
    EXPECT_NE(renderer->sprite, UnitFrames(11, AnimState::Idle, kSideFriend)[0]);
}

TEST_F(RigTest, UnknownUnitNumberIsReportedAndStillDrawn) {
    std::vector<std::string> errors;
    auto previous = log::SetCapture([&](log::Level level, std::string_view line) {
        if (level == log::Level::Error) errors.emplace_back(line);
    });
    log::SetStderr(false);
    GameObject* o = engine.CreateObject("odd");
    UnitRig* r = AttachUnitRig(o, 40);
    // Restored before the first ASSERT, which would leave the test early and keep a capture that
    // refers to the local errors list.
    log::SetCapture(previous);
    log::SetStderr(true);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("40"), std::string::npos);
    // An unknown number falls back to unit 1, so the object still has something to draw.
    EXPECT_EQ(r->unitNumber, 1);
    EXPECT_EQ(o->GetComponent<SpriteRenderer>()->sprite, UnitFrames(1, AnimState::Idle)[0]);
}

TEST_F(RigTest, RigOnAChildFollowsItsOwnAnimator) {
    GameObject* parent = engine.CreateObject("unit root");
    GameObject* child = engine.CreateObject("rig", parent);
    UnitRig* r = AttachUnitRig(child, 9);
    child->GetComponent<Animator>()->SetFloat("RunState", 0.5f);
    Step(1);
    EXPECT_EQ(r->state(), AnimState::Walk);
    EXPECT_EQ(rig->state(), AnimState::Idle);  // the fixture's unit is untouched
}

}  // namespace
}  // namespace pk::game
