#include "game/lobby/misson_menu.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

#include "engine/core/display_format.h"
#include "engine/core/engine.h"
#include "game/data/data_controller.h"
#include "game/lobby/enemy_unit_cell.h"

namespace pk::game {

int MissonMenu::TopStage() {
    DataController* data = DataController::Instance.get();
    if (!data) return 0;
    const std::string& key = data->StageProgress.Key;
    int top = 0;
    if (std::from_chars(key.data(), key.data() + key.size(), top).ec != std::errc()) top = 0;
    return std::clamp(top, 0, int(data->StageInfo.size()));
}

int MissonMenu::StoredStage() const {
    return std::clamp(engine().prefs.GetInt(kStageKey, 0), 0, TopStage());
}

void MissonMenu::OnEnable() {
    SetMissonMenu(StoredStage());
}

void MissonMenu::SetMissonMenu(int s) {
    DataController* data = DataController::Instance.get();
    Prefs& prefs = engine().prefs;
    if (s < 0) {
        if (data) data->MakeFloatingText("오픈 예정입니다");
        s = StoredStage();
    }
    int top = TopStage();
    if (top < s) s = top;
    prefs.SetInt(kStageKey, s);
    stageNum = s;
    if (titleText) titleText->text = "STAGE " + std::to_string(s);

    float x = 1;
    if (s == top && data)
        x = std::strtof(data->StageProgress.Value.c_str(), nullptr) / kClearSeconds;

    if (data && s < int(data->StageInfo.size())) {
        const StageEnemyTable& table = data->StageInfo[s];
        for (size_t i = 0; i < enemyUnitcells.size(); ++i) {
            EnemyUnitCell* cell = enemyUnitcells[i].get();
            if (!cell) continue;
            bool used = i < table.size();
            if (used) cell->SetCell(table[i][0], table[i][1]);
            cell->gameObject()->SetActive(used);
        }
    }
    if (progressSlider) progressSlider->SetValue(x);
    if (progressText) progressText->text = FormatPercentWhole(x * 100);
}

void MissonMenu::OnGameStartButton() {
    if (DataController* data = DataController::Instance.get()) data->StartButton(stageNum);
}

void MissonMenu::OnStageSelectPanel() {
    int top = TopStage();
    for (size_t i = 0; i < stageList.size(); ++i)
        if (stageList[i]) stageList[i]->SetActive(int(i) <= top);
}

}  // namespace pk::game
