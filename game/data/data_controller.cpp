#include "game/data/data_controller.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/shell/floating_text.h"

namespace pk::game {

Ref<DataController> DataController::Instance;

void DataController::Awake() {
    if (!Instance) {
        Instance = this;
        engine().DontDestroyOnLoad(gameObject());
    } else {
        engine().Destroy(gameObject());
    }
    engine().time.targetFrameRate = 60;
    log::Info("안녕하세요");
}

void DataController::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void DataController::MakeFloatingText(const std::string& msg) {
    if (floatingText) floatingText->MakeFloatingText(msg);
    log::Info(msg);
}

std::string DataController::SelectedKey(int slot) {
    return "Selected" + std::to_string(slot);
}

void DataController::SetNewPlayerData() {
    for (int i = 0; i < 4; ++i)
        engine().prefs.SetInt(SelectedKey(kNewPlayerSlots[i]), kNewPlayerUnits[i]);
    HeroDictionary.clear();
    for (int unit : kNewPlayerUnits)
        HeroDictionary[std::to_string(unit)] = HeroRecord{0, 1, 0};
    ++saveDataCount;
}

void DataController::SetNewStageProgress() {
    StageProgress = {"0", "0"};
    ++saveDataCount;
}

}  // namespace pk::game
