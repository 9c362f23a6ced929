#include "game/battle/unit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/battle/find_nearby_object.h"
#include "game/battle/hp_slider.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/projectile_pool.h"
#include "game/battle/stat.h"
#include "game/content/unit_rig.h"
#include "game/shell/sound_manager.h"

namespace pk::game {
namespace {

bool Running() {
    InGameController* battle = InGameController::Instance.get();
    return battle && battle->gameState;
}

// Effect sounds are played for the player's side only.
void PlayEffect(const Stat* stat, int clip) {
    if (!stat->isFriendly) return;
    if (SoundManager* sound = SoundManager::Instance.get()) sound->CreateEffectSFX(clip);
}

}  // namespace

void Unit::Awake() {
    rigid = GetComponent<Rigidbody2D>();
    collider_ = GetComponent<CircleCollider2D>();
    // The rig's side below is read from stat->isFriendly, which Stat::Awake sets, so Stat has to
    // wake before this component.
    stat = GetComponent<Stat>();
    // Only a rig on a child object becomes rigObject: SetDirection overwrites its scale, which on
    // the unit's own object would affect the whole unit.
    characterRig = gameObject()->GetComponentInChildren<Animator>(true);
    if (characterRig && characterRig->gameObject() != gameObject())
        rigObject = characterRig->gameObject();
    // One template serves both sides; the picture takes the side the unit was made on.
    if (characterRig)
        if (auto* rig = characterRig->GetComponent<UnitRig>())
            rig->side = stat->isFriendly ? kSideFriend : kSideFoe;
}

void Unit::OnEnable() {
    target.reset();
    if (state != UnitState::isNotUnit) SetState(UnitState::idle);
    // An even draw between the two sides, so blocked units do not all step aside the same way.
    changeAxis = engine().random.Range(0.0f, 1.0f) > 0.5f ? kSideStep : -kSideStep;
}

void Unit::Start() {
    InGameController* battle = InGameController::Instance.get();
    if (battle) hpBarSlider = battle->GetHPBar(stat->isFriendly, gameObject());
    gameObject()->layer = stat->isFriendly ? kFriendlyLayer : kEnemyLayer;
    // The obstacle ray looks for the unit's own side: allies block the way, enemies do not.
    layerMask = Physics2D::LayerBit(gameObject()->layer);
    // The base never enters the attack state, so CheckAttack does not run for it and a repeating
    // call fires instead. A call without a living target does nothing.
    if (state == UnitState::isNotUnit) {
        InvokeRepeating("RangedAttack", kBaseFirstShot, kBaseShotInterval,
                        [this] { RangedAttack(); });
        return;
    }
    if (characterRig) {
        characterRig->SetFloat("AttackSpeed", stat->attackSpeed);
        characterRig->SetFloat("NormalState", attackType == AttackType::melee    ? 0.0f
                                              : attackType == AttackType::ranged ? 0.5f
                                                                                 : 1.0f);
    }
}

void Unit::Update() {
    if (Running()) CheckState();
}

void Unit::FixedUpdate() {
    if (!Running() || state != UnitState::run) return;
    // Walking units search here because CheckState skips them; searching in both places would
    // advance the timer twice. If nobody is found, DoMove stops at its own target test.
    FindTarget();
    DoMove();
}

void Unit::CheckState() {
    switch (state) {
        case UnitState::idle:
        case UnitState::isNotUnit:
            FindTarget();
            break;
        // An attacker does not search: it keeps its target until that dies or leaves its reach,
        // while a walker may change to another at each search.
        case UnitState::attack:
            CheckAttack();
            break;
        case UnitState::run:
        case UnitState::death:
            break;
    }
}

void Unit::FindTarget() {
    timer += engine().time.deltaTime;
    if (!(timer > kSearchInterval)) return;
    GameObject* found = nullptr;
    if (FindNearbyObject* finder = FindNearbyObject::Instance.get())
        found = finder->Find(gameObject(), stat->isFriendly);
    target = found ? found->GetComponent<Unit>() : nullptr;
    // On the base SetState has no effect, so it takes the target without starting to walk.
    SetState(target ? UnitState::run : UnitState::idle);
    timer = 0;
}

bool Unit::CheckTarget() {
    Unit* t = target.get();
    if (t && t->state != UnitState::death) return true;
    // Idle is the state in which CheckState searches, so a lost target leads to a new search.
    SetState(UnitState::idle);
    return false;
}

bool Unit::CheckDistance() {
    // The target must be alive here, so callers run CheckTarget first. tempDis is kept because
    // DoMove takes its direction from it.
    tempDis = target->gameObject()->position() - gameObject()->position();
    // attackRange is on the squared scale: a value of 9 reaches 3 units.
    if (tempDis.x * tempDis.x + tempDis.y * tempDis.y <= stat->attackRange) {
        SetState(UnitState::attack);
        return true;
    }
    if (CheckTarget()) SetState(UnitState::run);
    return false;
}

int Unit::CastObstacleRay() {
    // The walk only asks whether another collider is in the way besides the unit's own.
    return Physics2D::RaycastCount(engine(), gameObject()->position(), direction, kObstacleRay,
                                   layerMask, 2);
}

void Unit::DoMove() {
    if (!CheckTarget()) return;
    CheckDistance();
    direction = tempDis.Normalized();
    SetDirection();
    int hits = CastObstacleRay();
    // The second ray only differs from the first when the unit turned; otherwise it would meet
    // exactly the same colliders, so the first answer stands.
    if (hits >= 2) {
        direction = TurnAside(direction);
        hits = CastObstacleRay();
    }
    if (hits <= 1 && rigid)
        rigid->MovePosition(rigid->position() +
                            direction * (stat->moveSpeed * engine().time.deltaTime));
}

Vec2 Unit::TurnAside(Vec2 v) {
    // A blocked walker turns on every step: the turn's cosine and sine are worked out again
    // only when changeAxis changes, from the same values as Rotate would take.
    if (!(changeAxis == turnDegrees_)) {
        turnDegrees_ = changeAxis;
        float r = changeAxis * kDeg2Rad;
        turnCos_ = std::cos(r);
        turnSin_ = std::sin(r);
    }
    return changeAxis == 0 ? v : RotateBy(v, turnCos_, turnSin_);
}

void Unit::SetDirection() {
    if (!rigObject) return;
    // The unmirrored picture faces left; -1 mirrors it for a target on the right.
    rigObject->localScale = {direction.x >= 0 ? -1.0f : 1.0f, 1.0f};
}

void Unit::CheckAttack() {
    if (!CheckTarget() || !CheckDistance()) return;
    attackTimer += engine().time.deltaTime;
    // At attackSpeed 2 the next swing comes after more than 0.5 s. The timer stands still out of
    // reach and is not reset, so time already waited counts on return.
    if (attackTimer > 1 / stat->attackSpeed) {
        DoAttack();
        attackTimer = 0;
    }
}

void Unit::DoAttack() {
    // Uses the direction of the last walking step, since an attacking unit does not compute a new
    // one.
    SetDirection();
    if (characterRig) characterRig->SetTrigger("Attack");
    if (!CheckTarget()) return;
    float interval = 1 / stat->attackSpeed;
    switch (attackType) {
        case AttackType::melee:
            Invoke("MeeleAttack", interval, [this] { MeeleAttack(); });
            break;
        case AttackType::ranged:
            Invoke("RangedAttack", interval, [this] { RangedAttack(); });
            break;
        case AttackType::magic:
            Invoke("MagicAttack", interval, [this] { MagicAttack(); });
            break;
    }
}

void Unit::MeeleAttack() {
    // A target that died or stepped away during the swing takes no damage, and the failed test
    // sends this unit back to idle or run.
    if (!CheckTarget() || !CheckDistance()) return;
    GetDamage(target.get(), stat->damage);
    PlayEffect(stat, 0);
}

void Unit::RangedAttack() {
    if (!CheckTarget()) return;
    // The base skips the reach test and shoots its target at any distance.
    if (state != UnitState::isNotUnit && !CheckDistance()) return;
    Shoot();
    PlayEffect(stat, 1);
}

void Unit::MagicAttack() {
    if (!CheckTarget() || !CheckDistance()) return;
    Shoot();
    PlayEffect(stat, 2);
}

void Unit::Shoot() {
    ProjectilePool::GetObject(gameObject()->position(), target.get(), stat->damage, projectileType);
}

bool Unit::ApplyDamage(Unit* target, float damage) {
    Stat* s = target->stat;
    float left = s->currentHP - damage;
    // 30 points less 12 leave 18 and the target lives; exactly 0 left is already lethal.
    if (left > 0) {
        s->currentHP = left;
        return true;
    }
    // SetState would ignore the base, so its defeat ends the battle here, before currentHP is
    // written.
    if (target->state == UnitState::isNotUnit) {
        if (InGameController* battle = InGameController::Instance.get()) battle->GameOver();
        return false;
    }
    s->currentHP = 0;
    target->SetState(UnitState::death);
    return false;
}

void Unit::GetDamage(Unit* target, float damage) {
    ApplyDamage(target, damage);
    SetHPBar(target);
}

void Unit::SetHPBar(Unit* unit) {
    HPSlider* bar = unit->hpBarSlider.get();
    // After a kill Die has already marked the bar for destruction, so GetDamage's redraw stops
    // here.
    if (!bar || bar->gameObject()->destroyPending()) return;
    bar->SetSliderValue(unit->stat->currentHP / unit->stat->hp);
}

void Unit::SetState(UnitState newState) {
    if (state == UnitState::death || state == UnitState::isNotUnit) return;
    // A walking or fighting unit confirms its state every step; only the unit writes
    // "RunState", so the rig already holds the value unless the state changed (an absent
    // value reads 0, as idle sets).
    bool changed = newState != state;
    state = newState;
    switch (newState) {
        case UnitState::idle:
        case UnitState::run:
            if (changed && characterRig)
                characterRig->SetFloat("RunState", newState == UnitState::run ? 0.5f : 0.0f);
            if (Rigidbody2D* body = rigid.get()) {
                if (body->frozen()) body->SetFrozen(false);
                if (!body->freezeRotation()) body->SetFreezeRotation(true);
            }
            break;
        case UnitState::attack:
            // Held still on the way in; only a change of state lets go again.
            if (!changed) break;
            if (characterRig) characterRig->SetFloat("RunState", 0);
            if (Rigidbody2D* body = rigid.get(); body && !body->frozen()) body->SetFrozen(true);
            break;
        case UnitState::isNotUnit:
            break;
        case UnitState::death:
            Die();
            break;
    }
}

void Unit::Die() {
    if (CircleCollider2D* c = collider_.get()) c->SetEnabled(false);
    if (InGameController* battle = InGameController::Instance.get()) {
        (stat->isFriendly ? battle->friendlyList : battle->enemyList).erase(gameObject());
        // A blow landing after the end (a timed hit due in the last frame) kills no more: the
        // result panel has counted the kills and the bounty.
        if (!stat->isFriendly && (battle->gameState || battle->isPaused)) {
            ++battle->killedEnemiesCount;
            battle->ingameGold += stat->cost;
        }
    }
    if (characterRig) characterRig->SetTrigger("Die");
    if (HPSlider* bar = hpBarSlider.get()) engine().Destroy(bar->gameObject());
    engine().Destroy(gameObject(), kCorpseSeconds);
}

}  // namespace pk::game
