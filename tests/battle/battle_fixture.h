#pragma once
// A small battle world on the real engine, stepped headless with a fixed seed: a data
// controller with a balance table, the battle controller, the target finder, the wave spawner,
// the projectile pool with a plain projectile template, the base "Player" and "Player Team".
// No interface and no art: units are bodies, colliders and an animator.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/battle/enemy_controller.h"
#include "game/battle/find_nearby_object.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/projectile.h"
#include "game/battle/projectile_pool.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"
#include "game/data/data_controller.h"

namespace pk::game::testing {

// One unit kind of the test world.
struct Kind {
    int number = 1;
    AttackType attackType = AttackType::melee;
    UnitStatRow row{10, 4, 100, 10, 10, 1, 1, 0, 2, 0};
    bool hasRow = true;
    float radius = 0.4f;
    float scale = 1;
};

struct BattleSetup {
    std::vector<Kind> kinds{Kind{}};
    StageEnemyTable stageTable{{1, 0}};
    int stage = 0;
    uint64_t seed = 7;
    // The base's numbers, set on its object.
    float baseHp = 500;
    float baseDamage = 0;
    float baseScale = 2;
    float projectileSpeed = 10;
    int projectileVariants = 2;
    bool startSpawner = false;  // true: the spawner object carries an EnemyController
};

class BattleWorld {
  public:
    explicit BattleWorld(BattleSetup setup = {});
    ~BattleWorld();

    Engine& engine() { return *engine_; }
    InGameController& battle() { return *InGameController::Instance; }
    DataController& data() { return *data_; }

    // Steps frames of dt seconds (0.02 by default: one physics step per frame).
    void Step(int frames = 1, float dt = 0.02f);
    // Steps until the predicate holds or the time runs out; true if it held.
    template <class Pred>
    bool StepUntil(Pred pred, float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds; t += dt) {
            if (pred()) return true;
            Step(1, dt);
        }
        return pred();
    }

    // A friendly unit placed as a deployment does: under "Player Team", in friendlyList.
    Unit* Deploy(int unitNumber, Vec2 at);
    // An enemy placed as the spawner does: under the spawner, SetEnemyStat, in enemyList.
    Unit* SpawnEnemy(int unitNumber, int tier, Vec2 at);

    Unit* base() { return base_; }
    GameObject* team() { return team_; }
    GameObject* spawnerObject() { return spawner_; }
    GameObject* resultPanel() { return panel_; }
    ProjectilePool& pool() { return *ProjectilePool::Instance; }
    const Template& unitTemplate(int unitNumber) { return data_->UnitList[unitNumber - 1]; }

    static Template MakeUnitTemplate(const Kind& kind);
    static Template MakeProjectileTemplate(float speed, int variants);

  private:
    BattleSetup setup_;
    std::unique_ptr<Engine> engine_;
    DataController* data_ = nullptr;
    Unit* base_ = nullptr;
    GameObject* team_ = nullptr;
    GameObject* spawner_ = nullptr;
    GameObject* panel_ = nullptr;
};

}  // namespace pk::game::testing
