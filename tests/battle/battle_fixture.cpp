#include "tests/battle/battle_fixture.h"

#include <cstdio>

#include "engine/core/log.h"

namespace pk::game::testing {

Template BattleWorld::MakeUnitTemplate(const Kind& kind) {
    char name[16];
    std::snprintf(name, sizeof name, "Unit%03d", kind.number);
    Kind k = kind;
    return Template{name, [k, n = std::string(name)](Engine& e) {
                        GameObject* o = e.CreateObject(n);
                        o->localScale = {k.scale, k.scale};
                        o->AddComponent<Stat>();
                        o->AddComponent<Rigidbody2D>();
                        o->AddComponent<CircleCollider2D>()->radius = k.radius;
                        GameObject* rig = e.CreateObject("Rig", o);
                        rig->AddComponent<Animator>();
                        o->AddComponent<Unit>()->attackType = k.attackType;
                        return o;
                    }};
}

Template BattleWorld::MakeProjectileTemplate(float speed, int variants) {
    return Template{"Projectile", [speed, variants](Engine& e) {
                        GameObject* o = e.CreateObject("Projectile");
                        auto* p = o->AddComponent<Projectile>();
                        p->speed = speed;
                        for (int i = 0; i < variants; ++i) {
                            GameObject* v = e.CreateObject("Vfx" + std::to_string(i), o);
                            v->SetActive(false);
                            p->vfx.push_back(v);
                        }
                        return o;
                    }};
}

BattleWorld::BattleWorld(BattleSetup setup) : setup_(std::move(setup)) {
    log::SetStderr(false);
    engine_ = std::make_unique<Engine>(EngineConfig{setup_.seed, ""});
    Engine& e = *engine_;

    // The run-long data, made outside any scene as the first scene would.
    GameObject* dataObject = e.CreateObject("DataController");
    data_ = dataObject->AddComponent<DataController>();
    data_->stage = setup_.stage;
    data_->StageInfo.assign(setup_.stage + 1, setup_.stageTable);
    int kinds = 0;
    for (const Kind& k : setup_.kinds)
        kinds = std::max(kinds, k.number);
    data_->UnitList.resize(kinds);
    for (const Kind& k : setup_.kinds) {
        data_->UnitList[k.number - 1] = MakeUnitTemplate(k);
        if (k.hasRow) data_->UnitStat[std::to_string(k.number)] = k.row;
    }

    e.scenes.Register("TestBattle", [this](Engine& e) {
        GameObject* controllerObject = e.CreateObject("InGameController");
        auto* controller = controllerObject->AddComponent<InGameController>();
        controllerObject->AddComponent<FindNearbyObject>();

        GameObject* player = e.CreateObject("Player");
        player->localScale = {setup_.baseScale, setup_.baseScale};
        auto* stat = player->AddComponent<Stat>();
        stat->hp = setup_.baseHp;
        stat->damage = setup_.baseDamage;
        stat->attackRange = 100;
        stat->attackSpeed = 1;
        player->AddComponent<CircleCollider2D>()->radius = 0.5f;
        base_ = player->AddComponent<Unit>();
        base_->state = UnitState::isNotUnit;
        base_->attackType = AttackType::ranged;
        controller->player = player;

        team_ = e.CreateObject("Player Team");
        spawner_ = e.CreateObject("Enemy Spawner");
        if (setup_.startSpawner)
            controller->enemyController = spawner_->AddComponent<EnemyController>();

        GameObject* poolObject = e.CreateObject("Projectile Pool");
        auto* pool = poolObject->AddComponent<ProjectilePool>();
        pool->poolingObjectTemplate =
            MakeProjectileTemplate(setup_.projectileSpeed, setup_.projectileVariants);
        pool->bullets = e.CreateObject("Bullets");

        panel_ = e.CreateObject("Result Panel");
        panel_->SetActive(false);
        controller->gameOverPanel = panel_;
    });
    e.scenes.LoadScene("TestBattle");
}

BattleWorld::~BattleWorld() {
    engine_.reset();
}

void BattleWorld::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        engine_->Step(dt);
}

Unit* BattleWorld::Deploy(int unitNumber, Vec2 at) {
    GameObject* o = engine_->Instantiate(unitTemplate(unitNumber), at, 0, team_);
    battle().friendlyList.push_back(o);
    return o->GetComponent<Unit>();
}

Unit* BattleWorld::SpawnEnemy(int unitNumber, int tier, Vec2 at) {
    GameObject* o = engine_->Instantiate(unitTemplate(unitNumber), at, 0, spawner_);
    o->GetComponent<Stat>()->SetEnemyStat(tier);
    battle().enemyList.push_back(o);
    return o->GetComponent<Unit>();
}

}  // namespace pk::game::testing
