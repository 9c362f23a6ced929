/*
 * Fills the card slots when the scene starts and turns a unit number into a deployed unit.
 * CreateHero relies on CanCreateHero for its checks, then adds the new unit to the battle's
 * friendlyList, the list that enemy searchers pick targets from.
 */
#include "game/battle/hero_panel_ui.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/battle/drag_ui.h"
#include "game/battle/in_game_controller.h"
#include "game/data/data_controller.h"

namespace pk::game {

void HeroPanelUI::Start() {
    for (const Ref<GameObject>& slot : backImages)
        if (slot) LoadHeroUI(slot.get());
}

DragUI* HeroPanelUI::LoadHeroUI(GameObject* slot) {
    if (!slot || !HeroImageTemplate) return nullptr;
    GameObject* card = engine().Instantiate(HeroImageTemplate, slot);
    return card->GetComponent<DragUI>();
}

// Unit numbers start at 1, so number 1 is UnitList[0] and 0 is refused.
bool HeroPanelUI::CanCreateHero(int unitNum) const {
    DataController* data = DataController::Instance.get();
    return data && unitNum >= 1 && unitNum <= int(data->UnitList.size()) &&
           data->UnitList[unitNum - 1];
}

GameObject* HeroPanelUI::CreateHero(Vec2 world, int unitNum) {
    if (!CanCreateHero(unitNum)) return nullptr;
    // Not tested for null here, because CanCreateHero has already failed without it.
    DataController* data = DataController::Instance.get();
    InGameController* game = InGameController::Instance.get();
    GameObject* unit =
        engine().Instantiate(data->UnitList[unitNum - 1], world, 0, playerParent.get());
    if (game) game->friendlyList.push_back(unit);
    unit->SetActive(true);
    return unit;
}

}  // namespace pk::game
