#pragma once
// The wave spawner: while the battle runs it sends four enemies at a time onto the edges of
// the field, drawn from the stage's enemy table, more and more often as the clock advances.
// Its own object is the parent of every enemy. At the end it removes every living enemy.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace pk::game {

class EnemyController : public Component {
  public:
    static constexpr int kWaveSize = 4;

    int mapSize = 0;
    float progress = 8;  // the battle clock at the last wave / 75
    float time = 0;      // seconds since the last wave
    int waves = 0;       // waves sent so far

    // Seconds between the last wave and the next: shorter as the battle goes on.
    float WaveWait() const;

    void SetTimer();
    void CreateEnemy();
    // A uniform point on one of the four edges of the field.
    Vec2 SpawnLocation();
    // Removes every living enemy without a kill or bounty; only while the battle runs.
    void AllDisable();

  protected:
    void Start() override;
    void Update() override;
};

}  // namespace pk::game
