#pragma once
// One cell of the unit menu's owned list: a copy of one unit's data as of the last fill, its
// portrait, name, level and a marker at the maximum level. A tap opens the unit's detail.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace pk::game {

class UnitMenu;

class UnitCellScript : public Component {
  public:
    static constexpr int kMaxLevel = 10;

    int unitNum = 0;  // 0: an empty slot
    int tier = 0;
    int level = 0;
    int numberOfUnit = 0;
    std::string unitName;
    Ref<Text> nameText;              // scene-set
    Ref<Text> levelText;             // scene-set
    Ref<GameObject> fullLevelImage;  // scene-set
    Ref<Image> unitPortrait;         // scene-set
    Ref<Button> button;
    Ref<UnitMenu> unitMenu;

    virtual void SetUnitCell(const std::string& unitName, int unitNum, int tier, int level,
                             int numberOfUnit, UnitMenu* unitMenu);
    virtual void OnSelectButton();

  protected:
    void Awake() override;
    // Portrait of unit n from the data controller's list, or null.
    static SpriteRef PortraitOf(int unitNum);
    void ShowLevel(int level);
    // Keeps the unit's data and shows its level and name: what every fill does.
    void Keep(const std::string& unitName, int unitNum, int tier, int level, int numberOfUnit,
              UnitMenu* unitMenu);
};

}  // namespace pk::game
