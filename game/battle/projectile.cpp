#include "game/battle/projectile.h"

#include <cmath>

#include "engine/core/engine.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/projectile_pool.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"

namespace pk::game {

void Projectile::OnEnable() {
    targetPos = {};
}

void Projectile::Update() {
    InGameController* battle = InGameController::Instance.get();
    if (battle && battle->gameState) DoMove();
}

// A dead unit's object stays on the field for a while, so a non-null handle alone does not prove a
// living target.
bool Projectile::CheckTarget() const {
    Unit* t = target.get();
    return t && t->state != UnitState::death;
}

void Projectile::SetProjectile(Unit* target, float damage, int projectileNum) {
    for (const Ref<GameObject>& picture : vfx)
        if (picture) picture->SetActive(false);
    if (!target) return;
    this->target = target;
    this->damage = damage;
    if (projectileNum >= 0 && projectileNum < int(vfx.size()) && vfx[projectileNum])
        vfx[projectileNum]->SetActive(true);
    targetPos = target->gameObject()->position();
}

void Projectile::DoMove() {
    if (CheckTarget()) targetPos = target->gameObject()->position();
    GameObject* self = gameObject();
    Vec2 delta = targetPos - self->position();
    float dt = engine().time.deltaTime;
    if (delta.x * delta.x + delta.y * delta.y > kArriveSqrDistance) {
        Vec2 direction = delta.Normalized();
        // The turn only points the picture (the flight goes straight at the target).
        if (engine().drawn) {
            float wanted = std::atan2(delta.y, delta.x) * kRad2Deg + axis - 90;
            float current = self->rotation();
            float turn = std::remainder(wanted - current, 360.0f);
            float step = dt * kTurnDegreesPerSecond;
            self->SetRotation(std::fabs(turn) <= step ? wanted
                                                      : current + (turn > 0 ? step : -step));
        }
        self->SetPosition(self->position() + direction * (speed * dt));
        return;
    }
    if (CheckTarget() && Unit::ApplyDamage(target.get(), damage)) target->SetHPBar(target.get());
    ProjectilePool::ReturnObject(this);
}

}  // namespace pk::game
