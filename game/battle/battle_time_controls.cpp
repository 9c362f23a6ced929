#include "game/battle/battle_time_controls.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "game/battle/in_game_controller.h"

namespace pk::game {

namespace {
const Color kNormalSpeedInk = Color::Hex(0xf4f2ec);
const Color kFastInk = Color::Hex(0xf8e070);

void Show(const Ref<GameObject>& object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}
}  // namespace

void BattleTimeControls::PauseButton() {
    InGameController* game = InGameController::Instance.get();
    if (!game) return;
    // SetPause takes true to run and false to pause, as the menu methods below show, so handing it
    // the present isPaused flips the state.
    game->SetPause(game->isPaused);
}

void BattleTimeControls::SpeedButton() {
    InGameController* game = InGameController::Instance.get();
    if (!game) return;
    game->SetGameSpeed(game->gameSpeed % InGameController::kMaxGameSpeed + 1);
    engine().prefs.SetInt(kSpeedKey, game->gameSpeed);
}

void BattleTimeControls::OpenPauseMenu() {
    InGameController* game = InGameController::Instance.get();
    // The isPaused half lets the menu open over a battle already paused by the button.
    if (!game || !(game->gameState || game->isPaused)) return;
    game->SetPause(false);
    Show(pauseMenu, true);
}

void BattleTimeControls::ResumeButton() {
    Show(pauseMenu, false);
    if (InGameController* game = InGameController::Instance.get()) game->SetPause(true);
}

void BattleTimeControls::Update() {
    InGameController* game = InGameController::Instance.get();
    if (!game) return;
    if (!speedRestored_ && game->gameState) {
        speedRestored_ = true;
        if (engine().prefs.HasKey(kSpeedKey)) game->SetGameSpeed(engine().prefs.GetInt(kSpeedKey));
    }
    if (engine().input.GetKeyDown(kKeyEscape)) {
        if (menuOpen())
            ResumeButton();
        else
            OpenPauseMenu();
    }
    Show(pauseIcon, !game->isPaused);
    Show(resumeIcon, game->isPaused);
    Show(pausedBanner, game->isPaused && !menuOpen());
    if (speedText) {
        std::string label = fmt::format("{}×", game->gameSpeed);
        if (speedText->text != label) speedText->text = label;
        speedText->color = game->gameSpeed > 1 ? kFastInk : kNormalSpeedInk;
    }
}

}  // namespace pk::game
