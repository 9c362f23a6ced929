/*
 * Counts seconds between waves while the battle's gameState is set, then instantiates random rows
 * of the stage's enemy table under its own object. Update drives SetTimer, which compares time
 * with WaveWait and calls CreateEnemy when the wait is over. New enemies go into the battle's
 * shared enemyList, which AllDisable later empties.
 */
#include "game/battle/enemy_controller.h"

#include "engine/core/engine.h"
#include "game/battle/hp_slider.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"
#include "game/data/data_controller.h"

namespace pk::game {
namespace {

constexpr float kStartProgress = 8;
constexpr float kPaceDivisor = 75;
constexpr float kMinimumWait = 3;

}  // namespace

void EnemyController::Start() {
    if (InGameController* battle = InGameController::Instance.get()) mapSize = battle->mapSize;
    progress = kStartProgress;
    time = 0;
}

void EnemyController::Update() {
    SetTimer();
}

void EnemyController::SetTimer() {
    InGameController* battle = InGameController::Instance.get();
    if (!battle || !battle->gameState) return;
    if (time < WaveWait()) {
        time += engine().time.deltaTime;
        return;
    }
    // Taken from the battle clock, not from this wave timer, so the pace follows the total time
    // played.
    progress = battle->time / kPaceDivisor;
    CreateEnemy();
    ++waves;
    time = 0;
}

float EnemyController::WaveWait() const {
    // The starting progress of 8 makes the first wait 3 seconds. After that wave progress drops to
    // nearly 0 and the wait jumps to about 11, then shrinks: at 300 seconds progress is 4 and the
    // wait 7.
    return (kStartProgress - progress) + kMinimumWait;
}

void EnemyController::CreateEnemy() {
    InGameController* battle = InGameController::Instance.get();
    DataController* data = DataController::Instance.get();
    if (!battle || !battle->gameState || !data) return;
    const StageEnemyTable& table = battle->enemyUnitInfo;
    if (table.empty()) return;
    for (int i = 0; i < kWaveSize; ++i) {
        const StageEnemyRow& row = table[engine().random.Range(0, int(table.size()))];
        // Unit numbers in the table start at 1. A number without a unit skips that draw, so a wave
        // can hold fewer than kWaveSize enemies.
        int index = row[0] - 1;
        if (index < 0 || index >= int(data->UnitList.size())) continue;
        Vec2 at = SpawnLocation();
        GameObject* enemy = engine().Instantiate(data->UnitList[index], at, 0, gameObject());
        if (Stat* stat = enemy->GetComponent<Stat>()) stat->SetEnemyStat(row[1]);
        battle->enemyList.push_back(enemy);
        enemy->SetActive(true);
    }
}

Vec2 EnemyController::SpawnLocation() {
    float m = float(mapSize);
    float u1 = engine().random.Range(0.0f, 1.0f);
    float u2 = engine().random.Range(0.0f, 1.0f);
    float r = engine().random.Range(-m, m);
    float side = u2 > 0.5f ? m : -m;
    // u1 picks the pair of edges, u2 which of the two, and r the place along it: with m = 20, u1 =
    // 0.7, u2 = 0.3 and r = 5 the point is (5, -20).
    if (u1 > 0.5f) return {r, side};
    return {side, r};
}

void EnemyController::AllDisable() {
    InGameController* battle = InGameController::Instance.get();
    // The caller must run this before it clears gameState, or the enemies stay.
    if (!battle || !battle->gameState) return;
    for (const Ref<GameObject>& enemy : battle->enemyList) {
        if (!enemy) continue;
        // The bar goes with its enemy, or it would stay on the screen after the battle.
        if (Unit* unit = enemy->GetComponent<Unit>())
            if (HPSlider* bar = unit->hpBarSlider.get()) engine().Destroy(bar->gameObject());
        engine().Destroy(enemy.get());
    }
    battle->enemyList.clear();
}

}  // namespace pk::game
