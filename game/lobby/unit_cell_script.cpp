/*
 * Holds the filling and tap handling that owned cells and formation slots share. Keep copies the
 * data and shows level and name, while the virtual SetUnitCell adds the portrait, which a slot
 * treats differently when empty. Awake connects the button to the virtual OnSelectButton, so the
 * same listener opens the detail from an owned cell and places the chosen unit from a slot.
 */
#include "game/lobby/unit_cell_script.h"

#include "engine/core/game_object.h"
#include "game/data/data_controller.h"
#include "game/lobby/unit_menu.h"

namespace pk::game {

void UnitCellScript::Awake() {
    button = GetComponent<Button>();
    // One listener for the cell's life: every fill reuses it.
    if (button)
        button->onClick.AddListener([self = Ref<UnitCellScript>(this)] {
            if (self) self->OnSelectButton();
        });
}

SpriteRef UnitCellScript::PortraitOf(int unitNum) {
    DataController* data = DataController::Instance.get();
    // Unit numbers start at 1 and list positions at 0, so unit 1 reads position 0 and the empty
    // slot's 0 gives null.
    if (!data || unitNum < 1 || unitNum > int(data->UnitPortrait.size())) return nullptr;
    return data->UnitPortrait[unitNum - 1];
}

void UnitCellScript::ShowLevel(int shownLevel) {
    if (fullLevelImage) fullLevelImage->SetActive(shownLevel >= kMaxLevel);
    if (levelText) levelText->text = std::to_string(shownLevel);
}

void UnitCellScript::Keep(const std::string& name, int num, int newTier, int newLevel, int copies,
                          UnitMenu* menu) {
    unitName = name;
    unitNum = num;
    tier = newTier;
    level = newLevel;
    numberOfUnit = copies;
    unitMenu = menu;
    ShowLevel(level);
    if (nameText) nameText->text = unitName;
}

void UnitCellScript::SetUnitCell(const std::string& name, int num, int newTier, int newLevel,
                                 int copies, UnitMenu* menu) {
    Keep(name, num, newTier, newLevel, copies, menu);
    if (unitPortrait) unitPortrait->sprite = PortraitOf(num);
}

void UnitCellScript::OnSelectButton() {
    if (unitMenu) unitMenu->OpenUnitMenu(unitNum);
}

}  // namespace pk::game
