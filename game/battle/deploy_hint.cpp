#include "game/battle/deploy_hint.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/battle/in_game_controller.h"
#include "game/data/data_controller.h"

namespace pk::game {

std::string DeployHint::ShownKey(const std::string& account) {
    return "DeployHintShown." + account;
}

void DeployHint::Update() {
    const InGameController* game = InGameController::Instance.get();
    GameObject* shown = line.get();
    if (!game || !shown) return;
    if (!decided_ && game->gameState) {
        decided_ = true;
        const DataController* data = DataController::Instance.get();
        const std::string key = ShownKey(data ? data->userId : std::string());
        if (engine().prefs.GetInt(key, 0) == 0) {
            engine().prefs.SetInt(key, 1);
            shown->SetActive(true);
        }
    }
    // The base stands in the list from the start: a second entry is the first placed unit.
    if (shown->activeSelf() && (!game->gameState || game->friendlyList.size() > 1))
        shown->SetActive(false);
}

}  // namespace pk::game
