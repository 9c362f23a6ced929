#include "game/battle/game_over_panel.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "engine/core/display_format.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/scene/camera.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/battle/in_game_controller.h"
#include "game/data/data_controller.h"
#include "game/data/gold_limit.h"
#include "game/shell/scene_loader.h"

namespace pk::game {

namespace {

constexpr float kClearSeconds = InGameController::kClearTime;
constexpr float kBarDelay = 1;
constexpr float kBarSeconds = 1;
constexpr const char* kStagePrefKey = "stage";

void SetText(const Ref<Text>& label, const std::string& text) {
    if (label) label->text = text;
}

void Show(const Ref<GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}

// Stored progress is text; unreadable text counts as no match (stage) or no time (seconds).
bool ParseInt(const std::string& s, int& out) {
    // The whole text must be a number: "3a" is refused even though its start can be read.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// strtof rather than from_chars, which the browser build's C++ library lacks for floats; it
// is held to what from_chars reads (no leading space or sign, no hexadecimal, the whole text).
float ParseSeconds(const std::string& s) {
    if (s.empty() ||
        !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '.'))
        return 0;
    if (s.find_first_of("xX") != std::string::npos) return 0;
    char* end = nullptr;
    float value = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(value) ? value : 0;
}

}  // namespace

std::string GameOverPanel::MinutesSeconds(int seconds) {
    return FormatMinutesSeconds(seconds, " : ");
}

void GameOverPanel::OnGameOverPanel(bool isClear, int reward, int stageIndex) {
    InGameController* game = InGameController::Instance.get();
    float clock = game ? game->time : 0;
    int kills = game ? game->killedEnemiesCount : 0;

    // Arms the payout again for this result.
    isClicked = false;
    stage = stageIndex;
    gold = reward;
    if (progressBar) progressBar->SetValue(0);

    float fraction;
    if (isClear) {
        SetText(titleText, "성공");
        Show(unitReward, true);
        fraction = 1;
    } else {
        SetText(titleText, "실패");
        Show(unitReward, false);
        // The share of the clear time survived, so half of kClearSeconds shows as 50 percent.
        fraction = Clamp01(clock / kClearSeconds);
    }
    // The label shows the final figure at once, while the bar waits kBarDelay and then fills from
    // 0.
    SetText(progressText, FormatPercentWhole(fraction * 100));
    if (Slider* bar = progressBar.get()) {
        engine()
            .tweens
            .To(
                bar, [bar] { return bar->value(); }, [bar](float v) { bar->SetValue(v); }, fraction,
                kBarSeconds)
            .SetDelay(kBarDelay)
            .SetEase(Ease::Linear);
    }

    // Cut down to whole seconds, so a clock of 125.9 counts as 125 and shows as 2 minutes 5
    // seconds.
    int n = int(clock);
    SetText(timeText, MinutesSeconds(n));

    float best = kClearSeconds;  // any other stage counts as fully survived
    if (DataController* data = DataController::Instance.get()) {
        int progressStage = 0;
        if (ParseInt(data->StageProgress.Key, progressStage) && progressStage == stage)
            best = ParseSeconds(data->StageProgress.Value);
    }
    // The saved record does not include this battle yet, so the longer of the two is shown: a
    // record of 90 against a clock of 125.9 gives 125.
    int bestSeconds = best < clock ? n : int(best);
    SetText(highTimeText, "BEST - " + MinutesSeconds(bestSeconds));

    SetText(killedEnemiesText, std::to_string(kills));

    Show(goldReward, gold > 0);
    if (gold > 0) SetText(goldText, std::to_string(gold));

    // One crystal for each full minute: 59 seconds hide the block and 125 seconds show 2. PayOut
    // uses the same sum, so change both together.
    Show(crystalReward, n >= 60);
    if (n >= 60) SetText(crystalText, std::to_string(n / 60));
}

void GameOverPanel::GoLobbySceneButton() {
    // The payout happens once; a second press only leaves.
    if (!isClicked) {
        // Set before paying, so that no later press can reach PayOut again, even when it returned
        // false.
        isClicked = true;
        if (PayOut()) return;  // a clear: the reveal's close button leaves
    }
    if (SceneLoader* loader = SceneLoader::Instance()) loader->LoadScene("Lobby", false);
}

bool GameOverPanel::PayOut() {
    DataController* data = DataController::Instance.get();
    InGameController* game = InGameController::Instance.get();
    if (!data || !game) return false;
    float clock = game->time;

    data->gold = GoldPlus(data->gold, gold);
    data->SaveGold();

    int n = int(clock);
    if (n >= 60) data->AddReward("crystalreward." + std::to_string(n / 60), n / 60);

    int progressStage = 0;
    bool workingOn = ParseInt(data->StageProgress.Key, progressStage) && progressStage == stage;
    if (clock >= kClearSeconds) {
        if (workingOn) {
            data->StageProgress = {std::to_string(stage + 1), "0"};
            if (data->maxStage >= stage + 1) engine().prefs.SetInt(kStagePrefKey, stage + 1);
        }
        data->SaveData();
        if (cam) {
            cam->gameObject()->SetPosition({0, 0});
            cam->depth = -10;
            cam->orthographicSize = 5;
        }
        Show(player, false);
        Show(bullet, false);
        data->OpenRandomBox(game->enemyUnitInfo);
        return true;
    }
    if (workingOn && ParseSeconds(data->StageProgress.Value) < clock) {
        data->StageProgress = {std::to_string(stage), fmt::format("{}", clock)};
        data->SaveData();
    }
    return false;
}

}  // namespace pk::game
