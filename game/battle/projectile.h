#pragma once
// A projectile flies straight at its target's current position, turning its picture towards
// the flight, and applies its damage when it comes within about 0.447 units; it collides with
// nothing. If the target dies in flight it lands at the last known position without damage.
// It moves only while the battle runs.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace pk::game {

class Unit;

class Projectile : public Component {
  public:
    static constexpr float kArriveSqrDistance = 0.2f;
    static constexpr float kTurnDegreesPerSecond = 500;

    Vec2 targetPos;
    Ref<Unit> target;
    float speed = 1;  // template-set, world units per second
    float damage = 10;
    float axis = 180;                  // degrees between the flight direction and the local up axis
    std::vector<Ref<GameObject>> vfx;  // template-set: one picture per projectile type

    // Aims at target with this damage and shows picture projectileNum (none if out of range).
    void SetProjectile(Unit* target, float damage, int projectileNum);
    void DoMove();

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    bool CheckTarget() const;
};

}  // namespace pk::game
