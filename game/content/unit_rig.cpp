/*
 * Picks one sprite per frame from an Animator's parameters. LateUpdate feeds the frame's time to
 * Refresh, which consumes triggers first, then moves two clocks, derives state_ and frame_ from
 * them and writes the sprite last. Death outranks an attack, and an attack outranks walking and
 * idling. AttachUnitRig sets up the components and refreshes with zero time, so the picture is
 * right before the first update.
 */
#include "game/content/unit_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/sprite_renderer.h"
#include "game/content/unit_painter.h"

namespace pk::game {

namespace {

// The cuts lie halfway between the expected 0, 0.5 and 1, so small float errors still pick the
// same attack.
AnimState AttackStateFor(float normalState) {
    if (normalState < 0.25f) return AnimState::MeleeAttack;
    if (normalState < 0.75f) return AnimState::RangedAttack;
    return AnimState::MagicAttack;
}

}  // namespace

void UnitRig::Awake() {
    if (!animator) animator = GetComponent<Animator>();
    if (!spriteRenderer) spriteRenderer = GetComponent<SpriteRenderer>();
    Refresh(0);
}

void UnitRig::LateUpdate() {
    Refresh(engine().time.deltaTime);
}

void UnitRig::Refresh(float deltaTime) {
    Animator* a = animator.get();
    float dt = deltaTime * (a ? a->speed : 1.0f);
    bool restarted = false;
    // The trigger is consumed before dead_ is tested, so a second one is used up without
    // restarting the death.
    if (a && a->ConsumeTrigger("Die") && !dead_) {
        dead_ = true, attacking_ = false, actionClock_ = 0, restarted = true;
    }
    if (dead_) {
        // Attacks fired at a dying unit are dropped rather than left pending.
        if (a) a->ResetTrigger("Attack");
    } else if (a && a->ConsumeTrigger("Attack")) {
        attacking_ = true, actionClock_ = 0, restarted = true;
        attackState_ = AttackStateFor(a->GetFloat("NormalState"));
    }
    // An action that has just begun stays at time 0, so a long delta cannot skip its first frame.
    if (!restarted) actionClock_ += dt;
    loopClock_ += dt;

    const int frames = kUnitFramesPerState;
    if (dead_) {
        state_ = AnimState::Death;
        // At 0.7 seconds, 0.7 / 0.15 gives 4 and the cap holds frame 3.
        frame_ = std::min(int(actionClock_ / kDeathFrameTime), frames - 1);
    } else {
        if (attacking_) {
            float speed = a ? a->GetFloat("AttackSpeed") : 1.0f;
            // Speed 0 would hold frame 0 and never clear attacking_.
            if (speed <= 0) speed = 1;
            // A small tolerance keeps exact frame boundaries from falling a frame short.
            int f = int(actionClock_ * speed / kAttackFrameTime + 1e-4f);
            if (f < frames) {
                state_ = attackState_, frame_ = f;
            } else {
                // The idle or walk branch below then runs in the same call.
                attacking_ = false;
            }
        }
        if (!attacking_) {
            bool walking = a && a->GetFloat("RunState") >= 0.25f;
            state_ = walking ? AnimState::Walk : AnimState::Idle;
            float frameTime = walking ? kWalkFrameTime : kIdleFrameTime;
            frame_ = int(loopClock_ / frameTime) % frames;
        }
    }
    if (SpriteRenderer* r = spriteRenderer.get()) {
        const auto& list = Art().UnitFrames(unitNumber, state_, side);
        r->sprite = list[std::clamp(frame_, 0, int(list.size()) - 1)];
    }
}

UnitRig* AttachUnitRig(GameObject* object, int unitNumber, int side) {
    Animator* animator = object->GetComponent<Animator>();
    if (!animator) animator = object->AddComponent<Animator>();
    SpriteRenderer* renderer = object->GetComponent<SpriteRenderer>();
    if (!renderer) renderer = object->AddComponent<SpriteRenderer>();
    UnitRig* rig = object->GetComponent<UnitRig>();
    bool fresh = !rig;
    if (fresh) rig = object->AddComponent<UnitRig>();
    rig->unitNumber = IsUnitNumber(unitNumber) ? unitNumber : 1;
    if (!IsUnitNumber(unitNumber)) Art().UnitFrames(unitNumber, AnimState::Idle);  // logs
    rig->side = side;
    rig->animator = animator;
    rig->spriteRenderer = renderer;
    rig->Refresh(0);
    return rig;
}

}  // namespace pk::game
