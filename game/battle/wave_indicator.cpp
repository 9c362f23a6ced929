/*
 * Polls the spawner once per frame and turns its timer and wave counter into a countdown line and
 * a timed banner. LateUpdate compares the counter with the last number shown, restarts the banner
 * when it has grown, then runs the remaining time down to drive the banner's visibility and fade.
 */
#include "game/battle/wave_indicator.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "game/battle/enemy_controller.h"
#include "game/battle/in_game_controller.h"

namespace pk::game {

// Clamped so an overdue timer reads 0, not a negative number; 4.2 seconds gives 5.
std::string WaveIndicator::NextWaveText(float seconds) {
    return fmt::format("다음 웨이브 {}초", int(std::ceil(std::max(0.0f, seconds))));
}

std::string WaveIndicator::BannerText(int wave) {
    return fmt::format("웨이브 {}", wave);
}

void WaveIndicator::Start() {
    if (GameObject* b = banner.get()) b->SetActive(false);
}

void WaveIndicator::LateUpdate() {
    const InGameController* battle = InGameController::Instance.get();
    const EnemyController* spawner = battle ? battle->enemyController.get() : nullptr;
    if (!spawner) return;
    if (Text* t = nextWaveText.get()) {
        std::string line =
            battle->gameState ? NextWaveText(spawner->WaveWait() - spawner->time) : "";
        if (t->text != line) t->text = line;
    }
    // Two waves arriving between frames give one banner, with the later number.
    if (spawner->waves > shownWaves_) {
        shownWaves_ = spawner->waves;
        bannerLeft_ = kBannerSeconds;
        if (Text* t = bannerText.get()) t->text = BannerText(shownWaves_);
    }
    // Real time, so a banner shown just before a pause still goes.
    bannerLeft_ = std::max(0.0f, bannerLeft_ - engine().time.unscaledDeltaTime);
    if (GameObject* b = banner.get()) {
        // With 1.6 seconds in all, 0.8 left still gives alpha 1 and 0.4 left gives 0.5.
        if (b->activeSelf() != (bannerLeft_ > 0)) b->SetActive(bannerLeft_ > 0);
        // Full for the first half, then fading.
        if (CanvasGroup* fade = bannerFade.get())
            fade->alpha = std::min(1.0f, 2 * bannerLeft_ / kBannerSeconds);
    }
}

}  // namespace pk::game
