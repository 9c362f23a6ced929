#pragma once
// The projectile pool: 30 projectiles made before the first frame, handed out and taken back.
// It never shrinks; when it is empty it makes more, which join it when they come back. Idle
// projectiles are inactive under the pool's object; those in flight are under the container.
#include <deque>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/template.h"

namespace pk::game {

class Projectile;
class Unit;

class ProjectilePool : public Component {
  public:
    static constexpr int kInitialStock = 30;

    static Ref<ProjectilePool> Instance;

    Template poolingObjectTemplate;  // scene-set
    Ref<GameObject> bullets;         // scene-set: container of projectiles in flight
    static Ref<GameObject> container;
    // Idle projectiles as handles: one destroyed while idle (its scene closing, say) is passed
    // over instead of handed out.
    std::deque<Ref<Projectile>> poolingObjectQueue;

    static Projectile* GetObject(Vec2 position, Unit* target, float damage, int projectileNum);
    static void ReturnObject(Projectile* projectile);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    Projectile* CreateNewObject();
};

}  // namespace pk::game
