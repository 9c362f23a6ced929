#pragma once
// A unit's behaviour: a small state machine. It looks for the nearest living unit of the other
// side once a second, walks to it in the physics step, attacks it in reach (a melee blow, an
// arrow or a magic bolt, landing one attack interval after the swing), takes damage and dies.
// The base (state isNotUnit) never walks and shoots its nearest enemy every 1.5 seconds.
#include <cstdint>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace pk {
class Animator;
class CircleCollider2D;
class GameObject;
class Rigidbody2D;
}  // namespace pk

namespace pk::game {

class HPSlider;
class Stat;

enum class UnitState { idle = 0, run = 1, attack = 2, death = 3, isNotUnit = 4 };
enum class AttackType { melee = 0, ranged = 1, magic = 2 };

class Unit : public Component {
  public:
    static constexpr int kFriendlyLayer = 11;
    static constexpr int kEnemyLayer = 9;
    static constexpr float kSearchInterval = 1;       // seconds between target searches
    static constexpr float kObstacleRay = 1.5f;       // world units
    static constexpr float kSideStep = 75;            // degrees
    static constexpr float kBaseFirstShot = 0.1f;     // seconds
    static constexpr float kBaseShotInterval = 1.5f;  // seconds
    static constexpr float kCorpseSeconds = 1.5f;

    float timer = 0;          // since the last target search
    float attackTimer = 100;  // in attack since the last attack; large so the first is at once
    UnitState state = UnitState::idle;          // isNotUnit is set on the base's object
    AttackType attackType = AttackType::melee;  // template-set
    Ref<Animator> characterRig;                 // the rig's animation controller
    Ref<GameObject> rigObject;  // the rig's object, flipped to face the walking direction
    // The Stat on the same object, taken in Awake: a component dies with its object, so this
    // never outlives the unit.
    Stat* stat = nullptr;
    int projectileType = 0;  // template-set: visual variant of its projectiles
    Ref<Unit> target;
    Vec2 direction;  // unit length in the field plane
    Vec2 tempDis;    // target position minus own position, last distance test
    Ref<Rigidbody2D> rigid;
    Ref<HPSlider> hpBarSlider;
    float changeAxis = kSideStep;  // +75 or -75, drawn each time the unit is enabled
    uint32_t layerMask = 0;        // the own side's layer only

    void SetState(UnitState state);
    // Sets that unit's bar to its currentHP / hp.
    void SetHPBar(Unit* unit);
    // Damage rule of a hit: lowers the target's hit points, kills it at 0 or below, and ends
    // the battle instead when the target is the base (its hit points then stay). True when the
    // target lives on with the lowered hit points.
    static bool ApplyDamage(Unit* target, float damage);

    void FindTarget();
    bool CheckTarget();
    bool CheckDistance();
    void DoMove();
    void SetDirection();
    void CheckState();
    void CheckAttack();
    void DoAttack();
    void MeeleAttack();
    void RangedAttack();
    void MagicAttack();
    void GetDamage(Unit* target, float damage);

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

  private:
    void Shoot();
    void Die();
    // Colliders of the own side on the obstacle ray, counted up to 2.
    int CastObstacleRay();
    // v turned by changeAxis degrees, as Rotate turns it.
    Vec2 TurnAside(Vec2 v);
    Ref<CircleCollider2D> collider_;
    float turnDegrees_ = std::numeric_limits<float>::quiet_NaN();  // the turn below is of this
    float turnCos_ = 1, turnSin_ = 0;
};

}  // namespace pk::game
