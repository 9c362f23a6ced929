#pragma once
// The battle's state: running flag, clock, in-battle gold, unit cap, kill count, the two lists
// of living units, the stage's enemy table and the field size. Every battle component reads
// and changes it through Instance. The battle starts before the first frame, is cleared when
// the clock reaches 600 seconds and is lost on a lethal hit on the base. Thread: main only.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"
#include "game/battle/unit_list.h"
#include "game/data/game_types.h"

namespace pk::game {

class EnemyController;
class GameOverPanel;
class HPSlider;

class InGameController : public Component {
  public:
    // The controller of the battle scene now loaded.
    static Ref<InGameController> Instance;

    static constexpr float kClearTime = 600;
    static constexpr int kStartGold = 50;
    static constexpr int kStartUnitCount = 4;
    static constexpr int kUnitPriceStep = 25;  // the cap raise costs maxUnitCount × this

    bool gameState = false;  // running
    bool isPaused = false;   // stopped by SetPause(false) while running; the end clears it
    int gameSpeed = 1;       // 1, 2 or 3: the engine's time scale while the battle runs
    float time = 0;          // battle clock, seconds
    int ingameGold = 0;
    int maxUnitCount = kStartUnitCount;  // deployed units allowed, the base not counted
    int killedEnemiesCount = 0;
    Ref<GameObject> player;                // scene-set: the base
    Ref<EnemyController> enemyController;  // scene-set
    UnitList enemyList;                    // living enemies in order of creation
    UnitList friendlyList;                 // the base, then deployed units in order
    int stage = 0;
    StageEnemyTable enemyUnitInfo;
    Ref<GameObject> gameOverPanel;  // scene-set
    Ref<GameOverPanel> gameOver;    // scene-set
    Ref<GameObject> canvas;         // scene-set: parent of the HP bars
    Template friendlyHPBar;         // scene-set
    Template enemyHPBar;            // scene-set
    int mapSize = 20;               // the field spans -mapSize..mapSize on both axes

    // The battle has ended in a clear: it ran its whole clock.
    bool Cleared() const { return !gameState && time >= kClearTime; }

    void GameStart();
    void Timer();
    void GameOver();
    // Raises the unit cap by one for maxUnitCount × 25 gold, if affordable.
    void LevelUp();
    // Makes the HP bar that follows this unit, placed by the bar's own rule; null when the
    // scene has no bar templates or nothing is drawn.
    HPSlider* GetHPBar(bool isFriendly, GameObject* unit);
    // false pauses a running battle (its clock, units, waves and timed calls stand still),
    // true resumes a paused one. A battle not started or already over stays as it is.
    void SetPause(bool gameState);
    // Fast-forward for a running or paused battle: 1, 2 or 3 times speed.
    void SetGameSpeed(int speed);
    static constexpr int kMaxGameSpeed = 3;

    // The gold reward: (r × kills + 100) × 1.035^stage in single precision, rounded half to
    // even; r is drawn from 3.5..4.5 on a clear and from 2..3 on a failure.
    static int GoldReward(float r, int killedEnemiesCount, int stage);

  protected:
    void ApplyTimeScale();
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace pk::game
