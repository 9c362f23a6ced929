/*
 * Fills one enemy cell from a unit number and a tier; a number outside the 1-based portrait list
 * leaves the earlier portrait in place.
 */
#include "game/lobby/enemy_unit_cell.h"

#include "engine/core/game_object.h"
#include "game/data/data_controller.h"

namespace pk::game {

void EnemyUnitCell::SetCell(int newUnitNum, int newTier) {
    unitNum = newUnitNum;
    tier = newTier;
    DataController* data = DataController::Instance.get();
    if (portraitImage && data && unitNum >= 1 && unitNum <= int(data->UnitPortrait.size()))
        portraitImage->sprite = data->UnitPortrait[unitNum - 1];
    // Tier 3 shows stars 0 to 2 and hides the rest, so a refilled cell loses its old stars.
    for (int i = 0; i < int(star.size()); ++i)
        if (star[i]) star[i]->SetActive(i < tier);
}

}  // namespace pk::game
