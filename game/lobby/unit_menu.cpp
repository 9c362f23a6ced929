#include "game/lobby/unit_menu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/display_format.h"
#include "engine/core/engine.h"
#include "game/data/data_controller.h"
#include "game/lobby/dynamic_grid.h"
#include "game/lobby/scroll_script.h"
#include "game/lobby/selected_unit_cell_script.h"

namespace pk::game {
namespace {

// Height of a grid of `rows` rows of its cells, with its padding.
float GridHeight(const GridLayoutGroup& grid, float rows) {
    // Rows have one gap fewer than their number. With padding 100, cell height 200 and spacing 30,
    // two rows take 100 + 400 + 30 = 530; zero rows give 70, the padding less one gap.
    return float(grid.padding.vertical()) + rows * grid.cellSize.y + (rows - 1) * grid.spacing.y;
}

std::string UnitNameOf(const DataController& data, int unitNum) {
    if (unitNum < 1 || unitNum > int(data.UnitName.size())) return {};
    return data.UnitName[unitNum - 1];
}

}  // namespace

void UnitMenu::Start() {
    unitMenu = this;
    for (size_t j = 0; j < SelectedUnitList.size() && j < selectedButton.size(); ++j) {
        SelectedUnitCellScript* slot = SelectedUnitList[j].get();
        selectedButton[j] = slot ? slot->button : nullptr;
        if (selectedButton[j]) selectedButton[j]->interactable = false;
    }
    rect = GetComponent<RectTransform>();
    FitGrids();
    SetSelectedUnit();
    SetHaveUnit();
    started_ = true;
}

void UnitMenu::FitGrids() {
    fittedWidth_ = canvasRect ? canvasRect->rect().width : 0;
    // Past the width of a 9:16 screen the cells keep their size: wider, the formation alone
    // would fill the page and push the owned units below the fold.
    widthSize = std::min(fittedWidth_, kWidestLayout) / kLayoutUnits;
    for (GridLayoutGroup* grid : {SelectedGridLayout.get(), HaveGridLayout.get()}) {
        if (!grid) continue;
        int side = int(3 * widthSize), topBottom = int(5 * widthSize);
        grid->padding = {side, side, topBottom, topBottom};
        grid->cellSize = {14 * widthSize, 20 * widthSize};
        grid->spacing = {3 * widthSize, 3 * widthSize};
    }
}

void UnitMenu::LateUpdate() {
    if (!started_ || !canvasRect || canvasRect->rect().width == fittedWidth_) return;
    FitGrids();
    SetHeight();
}

void UnitMenu::OnEnable() {
    // An enable before Start would fill cells while the grids have no sizes yet; Start does the
    // first fill itself.
    if (!started_) return;
    SetSelectedUnit();
    SetHaveUnit();
}

void UnitMenu::SetSelectedUnit() {
    DataController* data = DataController::Instance.get();
    if (!data) return;
    Prefs& prefs = engine().prefs;
    for (size_t i = 0; i < SelectedUnitList.size() && i < size_t(kFormationSlots); ++i) {
        SelectedUnitCellScript* slot = SelectedUnitList[i].get();
        if (!slot) continue;
        // Read by list position, while the slot writes back under its identificationNum, so the
        // two must agree or slots would overwrite each other's preference.
        int u = prefs.GetInt(DataController::SelectedKey(int(i)), 0);
        auto record = data->HeroDictionary.find(std::to_string(u));
        if (record != data->HeroDictionary.end()) {
            const HeroRecord& r = record->second;
            slot->SetUnitCell(UnitNameOf(*data, u), u, r[0], r[1], r[2], this);
            data->selectedUnit[i] = {u, r[0], r[1]};
        } else {
            // SetUnitCell also saves the slot's preference, so a saved number that is not in
            // HeroDictionary is reset to 0 here.
            slot->SetUnitCell("", 0, 0, 0, 0, this);
            data->selectedUnit[i] = {0, 0, 0};
        }
    }
}

void UnitMenu::SetHaveUnit() {
    DataController* data = DataController::Instance.get();
    if (!data) return;
    size_t i = 0;
    for (const auto& [key, r] : data->HeroDictionary) {
        // Units beyond the number of cells are not shown. After the loop i is the first unused
        // place, from which the remaining cells are hidden.
        if (i >= HaveUnitList.size()) break;
        if (UnitCellScript* cell = HaveUnitList[i].get()) {
            int u = std::atoi(key.c_str());
            cell->SetUnitCell(UnitNameOf(*data, u), u, r[0], r[1], r[2], this);
            cell->gameObject()->SetActive(true);
        }
        ++i;
    }
    for (; i < HaveUnitList.size(); ++i)
        if (UnitCellScript* cell = HaveUnitList[i].get()) cell->gameObject()->SetActive(false);
    SetHeight();
}

float UnitMenu::PageHeight(int ownedUnits) const {
    if (!SelectedGridLayout || !HaveGridLayout) return 0;
    // Four units share a row and a started row counts in full: 9 units give 2.25, so 3 rows.
    float rows = std::ceil(float(ownedUnits) / 4);
    return GridHeight(*SelectedGridLayout, 2) + GridHeight(*HaveGridLayout, rows) + kPageExtra;
}

void UnitMenu::SetHeight() {
    DataController* data = DataController::Instance.get();
    if (!data || !rect) return;
    int owned = int(data->HeroDictionary.size());
    rect->sizeDelta = {0, PageHeight(owned)};

    // The formation at the top, the owned list below it past its caption.
    float formation = SelectedGridLayout ? GridHeight(*SelectedGridLayout, 2) : 0;
    if (auto* top =
            SelectedGridLayout ? SelectedGridLayout->GetComponent<RectTransform>() : nullptr) {
        top->anchoredPosition = {0, 0};
        top->sizeDelta = {0, formation};
    }
    if (auto* list = HaveGridLayout ? HaveGridLayout->GetComponent<RectTransform>() : nullptr) {
        // Negative y moves the list down, by the formation's height plus the same extra that
        // PageHeight adds, so the page ends where the list does.
        list->anchoredPosition = {0, -(formation + kPageExtra)};
        list->sizeDelta = {0, GridHeight(*HaveGridLayout, std::ceil(float(owned) / 4))};
    }
}

void UnitMenu::OpenUnitMenu(int n) {
    selectUnitNum = n;
    DataController* data = DataController::Instance.get();
    if (!data) return;
    std::string key = std::to_string(n);
    auto record = data->HeroDictionary.find(key);
    auto stat = data->UnitStat.find(key);
    // Both the owned record and the stat row are needed below. Without either one the detail
    // closes and a notice appears, though selectUnitNum already holds n.
    if (record == data->HeroDictionary.end() || stat == data->UnitStat.end()) {
        if (unitStatus) unitStatus->SetActive(false);
        data->MakeFloatingText("오류!");
        return;
    }
    const int tier = record->second[0], level = record->second[1], copies = record->second[2];
    const UnitStatRow& row = stat->second;
    const int needed = DataController::UpgradeCopies(tier);

    // Exactly one of the two buttons shows: levels up to 9 offer the next level and its price,
    // level 10 offers the upgrade with copies held against copies needed.
    bool canLevel = level <= 9;
    if (levelUpButton) levelUpButton->SetActive(canLevel);
    if (upgradeButton) upgradeButton->SetActive(!canLevel);
    if (canLevel) {
        if (Text* price =
                levelUpButton ? levelUpButton->GetComponentInChildren<Text>(true) : nullptr)
            price->text = std::to_string(DataController::LevelUpPrice(tier, level));
    } else if (Text* label =
                   upgradeButton ? upgradeButton->GetComponentInChildren<Text>(true) : nullptr) {
        label->text = fmt::format("{0}/{1}\n강화", copies, needed);
    }

    if (unitNameText) unitNameText->text = UnitNameOf(*data, n);
    for (int i = 0; i < int(statStar.size()); ++i)
        if (statStar[i]) statStar[i]->SetActive(i < tier);
    if (levelText) levelText->text = std::to_string(level);
    if (numberOfUnitText) numberOfUnitText->text = fmt::format("{0}/{1}", copies, needed);

    // Scaled stats are a base plus a growth times k: a base of 10, a growth of 2 and k = 1.5 show
    // 13. Range and cost are single columns and do not change with tier or level.
    const float k = float(StatMultiplier(tier, level));
    auto set = [](const Ref<Text>& label, std::string value) {
        if (label) label->text = std::move(value);
    };
    set(attackDamageText, FormatOneDecimal(row[4] + row[5] * k));
    set(attackRangeText, FormatWhole(row[1]));
    set(hpText, FormatWhole(row[2] + row[3] * k));
    set(attackSpeedText, FormatOneDecimal(row[6] + row[7] * k));
    set(moveSpeedText, FormatOneDecimal(row[8] + row[9] * k));
    set(costText, FormatWhole(row[0]));

    if (unitPortrait && n >= 1 && n <= int(data->UnitPortrait.size()))
        unitPortrait->sprite = data->UnitPortrait[n - 1];
    if (unitStatus) unitStatus->SetActive(true);
    // Eight cells, at least 2 columns and at most 4 rows: 8 / 2 gives 4 rows, which is within the
    // limit, so 2 columns are enough.
    if (dynamicGrid) dynamicGrid->SetDynamicGrid(8, 2, 4);
}

void UnitMenu::SetLocks(bool selecting) {
    selecting_ = selecting;
    for (auto& tab : tapButton)
        if (tab) tab->interactable = !selecting;
    if (verticalScrollScript) verticalScrollScript->vertical = !selecting;
    if (horizontalScrollScript) horizontalScrollScript->horizontal = !selecting;
    for (auto& slot : selectedButton)
        if (slot) slot->interactable = selecting;
}

void UnitMenu::UnitSelection() {
    SetLocks(true);
    // Moves the bar to 1 in code, as the player can no longer scroll the list once the locks are
    // on.
    if (scrollbar) scrollbar->SetValue(1);
    if (unitStatus) unitStatus->SetActive(false);
}

void UnitMenu::EndSelection() {
    SetLocks(false);
}

void UnitMenu::FindUnitNum(int n) {
    DataController* data = DataController::Instance.get();
    // Goes on after a match, so a unit held by several slots leaves them all. SetUnitCell clears
    // display and preference; the selectedUnit row is cleared separately.
    for (size_t i = 0; i < SelectedUnitList.size(); ++i) {
        SelectedUnitCellScript* slot = SelectedUnitList[i].get();
        if (!slot || slot->unitNum != n) continue;
        slot->SetUnitCell("", 0, 0, 0, 0, this);
        if (data && slot->identificationNum >= 0 && slot->identificationNum < kFormationSlots)
            data->selectedUnit[slot->identificationNum] = {0, 0, 0};
    }
}

void UnitMenu::LevelUPButton() {
    if (DataController* data = DataController::Instance.get())
        data->UnitLevelUp(selectUnitNum, [self = Ref<UnitMenu>(this)](int n) {
            if (self) self->OpenUnitMenu(n);
        });
    // Cells hold copies of the data, so both lists are refilled whatever the outcome. The callback
    // reopens the detail with the new values and tests its handle first, in case the menu is gone
    // by then.
    SetHaveUnit();
    SetSelectedUnit();
}

void UnitMenu::UpgradeButton() {
    if (DataController* data = DataController::Instance.get())
        data->UnitUpgrade(selectUnitNum, [self = Ref<UnitMenu>(this)](int n) {
            if (self) self->OpenUnitMenu(n);
        });
    // SetSelectedUnit also renews the tier and level kept in the selectedUnit rows, which would
    // otherwise stay at their values from before the upgrade.
    SetHaveUnit();
    SetSelectedUnit();
}

}  // namespace pk::game
