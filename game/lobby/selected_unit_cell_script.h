#pragma once
// One of the eight formation slots of the unit menu. Its buttons answer only in selection
// mode, when a tap puts the menu's selected unit here (moving it out of any other slot).
// Slot identificationNum writes the preference "Selected" + identificationNum.
#include "game/lobby/unit_cell_script.h"

namespace pk::game {

class SelectedUnitCellScript : public UnitCellScript {
  public:
    int identificationNum = 0;  // scene-set, 0..7, its place in the menu's list

    // Fills the slot like a cell; an empty slot (unitNum 0) keeps its sprite but shows no
    // portrait. Writes the slot's preference.
    void SetUnitCell(const std::string& unitName, int unitNum, int tier, int level,
                     int numberOfUnit, UnitMenu* unitMenu) override;
    void OnSelectButton() override;
    void SetIdenfication(int unitNum);

  private:
    void SetFormationRow();
};

}  // namespace pk::game
