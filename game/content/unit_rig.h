#pragma once
// A unit's character rig: picks and times the unit's frames from its Animator's parameters
// and puts the frame on its SpriteRenderer every frame. Headless: it only sets the sprite.
//
//   "RunState"    float: walk at 0.25 or more (the unit sets 0.5 while running), else idle
//   "NormalState" float: which attack plays: below 0.25 melee, below 0.75 ranged, else
//                 magic (the unit sets 0, 0.5 or 1)
//   "AttackSpeed" float: playback speed of the attack (1 when 0 or less)
//   "Attack"      trigger: plays the attack once, then back to idle or walk; a new trigger
//                 restarts it
//   "Die"         trigger: plays the death once and holds its last frame for good
//
// The Animator's own speed scales every animation. Frames follow the engine's scaled time.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/content/art.h"

namespace pk {
class Animator;
class GameObject;
class SpriteRenderer;
}  // namespace pk

namespace pk::game {

class UnitRig : public Component {
  public:
    static constexpr bool kOnlyLooks = true;
    // Seconds per frame at speed 1.
    static constexpr float kIdleFrameTime = 0.25f;
    static constexpr float kWalkFrameTime = 0.12f;
    static constexpr float kAttackFrameTime = 0.15f;
    static constexpr float kDeathFrameTime = 0.15f;

    int unitNumber = 1;
    int side = kSideFriend;  // kSideFoe draws the enemy's accent colour
    Ref<Animator> animator;  // found on this object when not set
    Ref<SpriteRenderer> spriteRenderer;

    AnimState state() const { return state_; }
    int frameIndex() const { return frame_; }
    bool dead() const { return dead_; }
    // Chooses the frame for the current parameters and shows it (also called each frame).
    void Refresh(float deltaTime);

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    AnimState state_ = AnimState::Idle;
    int frame_ = 0;
    float loopClock_ = 0;    // idle and walk
    float actionClock_ = 0;  // attack or death, from its start
    bool attacking_ = false;
    bool dead_ = false;
    AnimState attackState_ = AnimState::MeleeAttack;
};

// Gives an object the Animator, SpriteRenderer and UnitRig of a unit kind (reusing any it
// already has) and shows the kind's first idle frame. Returns the rig.
UnitRig* AttachUnitRig(GameObject* object, int unitNumber, int side = kSideFriend);

}  // namespace pk::game
