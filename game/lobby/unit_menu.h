#pragma once
// The unit menu, one page of the lobby: the formation (eight slots in two rows of four) above
// the list of owned units, four to a row, both sized from the canvas width (71 units across).
// A tap on an owned unit opens its detail panel: level, copies, tier stars, six battle stats
// and either the level-up button (with its gold price) or, at level 10, the upgrade button
// (copies owned over copies needed). Selection mode places the unit last opened in a slot;
// while it waits for the slot, tabs, paging and the page's own scrolling are locked.
//
// The lists are rebuilt at start, after a level-up or upgrade and whenever the page is shown
// again. The formation lives in the data controller's selectedUnit and, slot by slot, in the
// preferences "Selected0".."Selected7"; the battle's cards and the stage start read it.
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"

namespace pk::game {

class DynamicGrid;
class ScrollScript;
class SelectedUnitCellScript;
class UnitCellScript;

class UnitMenu : public Component {
  public:
    static constexpr float kLayoutUnits = 71;
    // The widest canvas width (units) the layout unit is taken from.
    static constexpr float kWidestLayout = 1080;
    static constexpr float kPageExtra = 125;  // the page's height beyond its two grids

    Ref<RectTransform> rect;
    // Scene-set.
    Ref<RectTransform> canvasRect;
    Ref<GridLayoutGroup> SelectedGridLayout;
    Ref<GridLayoutGroup> HaveGridLayout;
    Ref<GameObject> unitCell;
    std::vector<Ref<SelectedUnitCellScript>> SelectedUnitList;
    std::vector<Ref<UnitCellScript>> HaveUnitList;
    Ref<GameObject> unitStatus;
    Ref<Text> unitNameText, levelText, numberOfUnitText, attackDamageText, attackRangeText, hpText,
        attackSpeedText, moveSpeedText, costText;
    std::array<Ref<GameObject>, 5> statStar;
    Ref<Image> unitPortrait;
    Ref<Scrollbar> scrollbar;  // the unit page's vertical bar; 1 is the top
    Ref<ScrollScript> verticalScrollScript;
    Ref<ScrollRect> horizontalScrollScript;
    std::vector<Ref<Button>> tapButton;

    int selectUnitNum = 0;
    Ref<UnitMenu> unitMenu;
    std::array<Ref<Button>, 8> selectedButton;
    float widthSize = 0;
    // Scene-set.
    Ref<GameObject> levelUpButton, upgradeButton;
    Ref<DynamicGrid> dynamicGrid;

    void OpenUnitMenu(int n);
    void UnitSelection();
    // Whether selection mode waits for a slot.
    bool selecting() const { return selecting_; }
    void EndSelection();
    void FindUnitNum(int n);
    void LevelUPButton();
    void UpgradeButton();
    void SetSelectedUnit();
    void SetHaveUnit();
    void SetHeight();

    // The page height for n owned units with the grids as laid out now.
    float PageHeight(int ownedUnits) const;

  protected:
    void Start() override;
    // Shown again (the random box's reveal hides the lobby while it shows): the lists are
    // rebuilt, so that a unit just won is in them.
    void OnEnable() override;
    // A new canvas width (a resized window, a turned phone): the grids are fitted again.
    void LateUpdate() override;

  private:
    void SetLocks(bool selecting);
    // The grids in units of the canvas width, and the page's height for them.
    void FitGrids();
    bool started_ = false;
    float fittedWidth_ = -1;
    bool selecting_ = false;
};

}  // namespace pk::game
