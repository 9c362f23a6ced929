#include "game/battle/in_game_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "game/battle/enemy_controller.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/hp_slider.h"
#include "game/data/data_controller.h"

namespace pk::game {

Ref<InGameController> InGameController::Instance;

void InGameController::Awake() {
    Instance = this;
}

void InGameController::OnDestroy() {
    // Another controller may have taken Instance by now; its entry must not be wiped.
    if (Instance.get() == this) Instance.reset();
    // Whatever comes next (loading screen, lobby) runs at 1×.
    engine().time.timeScale = 1;
}

void InGameController::Start() {
    GameStart();
}

void InGameController::Update() {
    Timer();
}

void InGameController::GameStart() {
    if (gameState) return;
    DataController* data = DataController::Instance.get();
    if (!data) return;
    stage = data->stage;
    // For a stage outside the table gameState stays false, so the clock never starts.
    if (stage < 0 || stage >= int(data->StageInfo.size())) {
        data->MakeFloatingText("Error");
        return;
    }
    enemyUnitInfo = data->StageInfo[stage];
    time = 0;
    killedEnemiesCount = 0;
    enemyList.clear();
    friendlyList.clear();
    friendlyList.push_back(player);
    gameState = true;
    ingameGold = kStartGold;
    maxUnitCount = kStartUnitCount;
    ApplyTimeScale();
}

void InGameController::ApplyTimeScale() {
    // Pause comes first, then the chosen speed while running, and 1 once the battle is over.
    engine().time.timeScale = isPaused ? 0.0f : gameState ? float(gameSpeed) : 1.0f;
}

void InGameController::Timer() {
    if (!gameState) return;
    if (time < kClearTime) {
        time += engine().time.deltaTime;
    } else {
        // Removes the overshoot of the last frame, and GameOver then sees a clear. Ending any
        // earlier counts as a failure.
        time = kClearTime;
        GameOver();
    }
}

void InGameController::GameOver() {
    // A second call in the same battle does nothing, so the result is handed over once.
    if (!gameState) return;
    // Has to come before gameState is cleared, because AllDisable does nothing without it.
    if (enemyController) enemyController->AllDisable();
    gameState = false;
    ApplyTimeScale();  // the result panel runs at 1×
    if (gameOverPanel) gameOverPanel->SetActive(true);
    bool isClear = time >= kClearTime;
    float r = isClear ? engine().random.Range(3.5f, 4.5f) : engine().random.Range(2.0f, 3.0f);
    int gold = GoldReward(r, killedEnemiesCount, stage);
    if (isClear) time = kClearTime;
    if (gameOver) gameOver->OnGameOverPanel(isClear, gold, stage);
}

int InGameController::GoldReward(float r, int killedEnemiesCount, int stage) {
    float growth = std::pow(1.035f, float(stage));
    // With r = 4, 50 kills and stage 10 this is 300 * 1.4106, or 423. The fixed 100 pays something
    // even with no kills.
    return RoundToInt((r * float(killedEnemiesCount) + 100.0f) * growth);
}

void InGameController::LevelUp() {
    // The price uses the limit before the raise, so each further place costs one kUnitPriceStep
    // more.
    int price = maxUnitCount * kUnitPriceStep;
    if (ingameGold < price) return;
    ingameGold -= price;
    ++maxUnitCount;
}

HPSlider* InGameController::GetHPBar(bool isFriendly, GameObject* unit) {
    const Template& bar = isFriendly ? friendlyHPBar : enemyHPBar;
    // A bar only shows: where nothing is drawn, making one per unit would be all its cost.
    if (!bar || !canvas || !unit || !engine().drawn) return nullptr;
    GameObject* copy = engine().Instantiate(bar, canvas.get());
    HPSlider* slider = copy->GetComponent<HPSlider>();
    if (slider) slider->SetTranform(unit);
    return slider;
}

// The parameter hides the member of the same name: false asks for a pause, true for a resume.
void InGameController::SetPause(bool gameState) {
    // Only running <-> paused: writing the flag after the end would revive a finished
    // battle, and its next end would pay a second time.
    if (!gameState && this->gameState) {
        this->gameState = false;
        isPaused = true;
    } else if (gameState && isPaused) {
        this->gameState = true;
        isPaused = false;
    }
    ApplyTimeScale();
}

void InGameController::SetGameSpeed(int speed) {
    // A speed chosen during a pause is kept and takes effect on resume; before the start or after
    // the end it is ignored.
    if (!gameState && !isPaused) return;
    gameSpeed = std::clamp(speed, 1, kMaxGameSpeed);
    ApplyTimeScale();
}

}  // namespace pk::game
