#include "game/battle/in_game_ui_manager.h"

#include <algorithm>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/display_format.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/battle/hit_feedback.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/stat.h"
#include "game/data/data_controller.h"
#include "game/shell/scene_loader.h"
#include "game/shell/sound_manager.h"

namespace pk::game {

namespace {
const Color kHitColour = Color::Hex(0xd84444);
constexpr float kMostShown = 999999;

// Writes only on a difference, so a label whose text has not changed is left untouched.
void SetText(const Ref<Text>& label, std::string text) {
    if (label && label->text != text) label->text = std::move(text);
}

void SetIcon(const Ref<Image>& icon, bool on, const SpriteRef& onSprite,
             const SpriteRef& offSprite) {
    if (icon) icon->sprite = on ? onSprite : offSprite;
}
// Units on the field, the base not counted; 0 before a battle has started (no base listed).
int DeployedUnits(const InGameController& game) {
    // The cast comes before the subtraction: an unsigned 0 - 1 would wrap to a huge count, while
    // here it gives -1, which max turns into 0.
    return std::max(0, int(game.friendlyList.size()) - 1);
}
}  // namespace

std::string InGameUIManager::ClockText(float seconds) {
    // Rounding comes before the split into minutes and seconds, so 59.7 reads 1:00 and not 0:60.
    return FormatMinutesSeconds(RoundToInt(seconds));
}

void InGameUIManager::Update() {
    if (SoundManager* sound = SoundManager::Instance.get()) {
        SetIcon(musicIcon, sound->onBGM, musicOn, musicOff);
        SetIcon(effectIcon, sound->onSFX, effectOn, effectOff);
    }
    InGameController* game = InGameController::Instance.get();
    if (!game) return;
    SetText(inGameGoldText, fmt::format("{}", game->ingameGold));
    SetText(unitCountText, fmt::format("{}/{}", DeployedUnits(*game), game->maxUnitCount));
    SetText(TimerText, ClockText(game->time));
    SetText(scoreText, std::to_string(game->killedEnemiesCount));
    // 4 × 25 = 100 at the starting cap; each raise adds 25 to the next price.
    SetText(upgradeText, std::to_string(game->maxUnitCount * InGameController::kUnitPriceStep));
    ShowKeep(*game);
}

void InGameUIManager::ShowKeep(const InGameController& game) {
    GameObject* base = game.player.get();
    if (base != keep_.get() || (keepStat_ && keepStat_->destroyPending())) {
        keep_ = base;
        keepStat_ = base ? base->GetComponent<Stat>() : nullptr;
        keepHit_ = base ? base->GetComponent<HitFeedback>() : nullptr;
    }
    const Stat* stat = keepStat_.get();
    if (!stat) return;
    // A lethal hit ends the battle and leaves the keep its last points: it has fallen all
    // the same, and says so.
    bool fallen = !game.gameState && game.time < InGameController::kClearTime &&
                  game.gameOverPanel && game.gameOverPanel->activeSelf();
    float left = fallen ? 0 : std::max(0.0f, stat->currentHP);
    float fraction = stat->hp > 0 ? Clamp01(left / stat->hp) : 0;
    if (keepHPBar && keepHPBar->value() != fraction) keepHPBar->SetValueWithoutNotify(fraction);
    // Whole points, rounded up; at most six digits (the strip has room for no more).
    SetText(keepHPText, std::to_string(int(std::ceil(std::min(left, kMostShown)))));
    if (keepHPFrame) {
        const HitFeedback* hit = keepHit_.get();
        float flash = hit && !hit->destroyPending() ? hit->flash() : 0;
        keepHPFrame->color = Lerp(Color::White(), kHitColour, flash);
    }
}

void InGameUIManager::LevelUpButton() {
    InGameController* game = InGameController::Instance.get();
    if (!game) return;
    // A fixed threshold, separate from the price: at a cap of 6 the raise costs 150, so with 120
    // gold no message appears and LevelUp itself decides.
    if (game->ingameGold < kLevelUpMessageGold) {
        if (DataController* data = DataController::Instance.get())
            data->MakeFloatingText("골드가 부족합니다");
        return;
    }
    game->LevelUp();
}

void InGameUIManager::OnLobbyButton() {
    if (SceneLoader* loader = SceneLoader::Instance()) loader->LoadScene("Lobby", false);
}

void InGameUIManager::UISoundButton(int sfxClipIndex) {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->CreateUISFX(sfxClipIndex);
}

void InGameUIManager::EffectSoundButton(int sfxClipIndex) {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->CreateEffectSFX(sfxClipIndex);
}

void InGameUIManager::MusicSwitchButton() {
    // The new value is derived from the manager's own flag, and the icon follows at the next
    // Update.
    if (SoundManager* sound = SoundManager::Instance.get()) sound->SetBGM(!sound->onBGM);
}

void InGameUIManager::EffectSwitchButton() {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->SetSFX(!sound->onSFX);
}

}  // namespace pk::game
