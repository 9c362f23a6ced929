/*
 * Keeps a formation slot in step in three places: its display, the saved preference and the
 * DataController's selectedUnit row. SetUnitCell writes only the first two, so the unit menu
 * updates the row itself after calling it, while OnSelectButton writes all three. Choosing a unit
 * that is not in HeroDictionary empties the slot.
 */
#include "game/lobby/selected_unit_cell_script.h"

#include "engine/core/engine.h"
#include "game/data/data_controller.h"
#include "game/lobby/unit_menu.h"

namespace pk::game {

void SelectedUnitCellScript::SetUnitCell(const std::string& name, int num, int newTier,
                                         int newLevel, int copies, UnitMenu* menu) {
    Keep(name, num, newTier, newLevel, copies, menu);
    if (unitPortrait) {
        if (num != 0) unitPortrait->sprite = PortraitOf(num);
        unitPortrait->color = num != 0 ? Color::White() : Color{1, 1, 1, 0};
    }
    SetIdenfication(num);
}

void SelectedUnitCellScript::SetFormationRow() {
    if (DataController* data = DataController::Instance.get();
        data && identificationNum >= 0 && identificationNum < kFormationSlots)
        data->selectedUnit[identificationNum] = {unitNum, tier, level};
}

void SelectedUnitCellScript::OnSelectButton() {
    UnitMenu* menu = unitMenu.get();
    DataController* data = DataController::Instance.get();
    if (!menu || !data) return;
    int chosen = menu->selectUnitNum;
    auto record = data->HeroDictionary.find(std::to_string(chosen));
    if (record != data->HeroDictionary.end()) {
        // Empties every slot that holds this unit, possibly this one too, so it has to come before
        // the fields below are written; afterwards it would wipe the new choice. It leaves
        // HeroDictionary alone, so record stays valid.
        menu->FindUnitNum(chosen);
        unitNum = chosen;
        unitName.clear();
        if (chosen >= 1 && chosen <= int(data->UnitName.size()))
            unitName.assign(data->UnitName[chosen - 1]);
        tier = record->second[0];
        level = record->second[1];
        numberOfUnit = record->second[2];
        ShowLevel(level);
        if (nameText) nameText->text = unitName;
        if (unitPortrait) {
            unitPortrait->sprite = PortraitOf(unitNum);
            unitPortrait->color = Color::White();
        }
    } else {
        unitNum = tier = level = numberOfUnit = 0;
        unitName.clear();
        if (unitPortrait) unitPortrait->color = Color{1, 1, 1, 0};
        ShowLevel(0);
        if (nameText) nameText->text.clear();
    }
    // Both writes read the fields set by the branch above, so an emptied slot is stored as unit 0
    // in the row and in the preference.
    SetFormationRow();
    SetIdenfication(unitNum);
    menu->EndSelection();
}

void SelectedUnitCellScript::SetIdenfication(int num) {
    engine().prefs.SetInt(DataController::SelectedKey(identificationNum), num);
}

}  // namespace pk::game
