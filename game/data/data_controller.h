#pragma once
// The run-long game data: balance tables, the player's data, the formation, the signed-in
// identity and the other run-long components. The first one made stays the only one and
// survives every scene change; a later copy destroys itself. Other components read and write
// its public fields directly through Instance. Thread: main only.
#include <map>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"
#include "game/data/game_types.h"

namespace pk::game {

class FloatingText;
class RandomBox;
class IAPManager;

// A new player's units and the formation slots they fill.
constexpr int kNewPlayerUnits[] = {1, 3, 4, 6};
constexpr int kNewPlayerSlots[] = {0, 1, 3, 4};

class DataController : public Component {
  public:
    // The one data controller; empty until the first is made.
    static Ref<DataController> Instance;

    Ref<FloatingText> floatingText;  // scene-set
    Ref<RandomBox> randomBox;        // scene-set
    Ref<IAPManager> iAPManager;      // scene-set
    bool isLoading = false;          // a scene change is under way
    std::string userId;
    std::string userName;
    std::string entityId;
    std::string entityType;
    int gold = 0;
    int crystal = 0;
    int stage = 0;                                // stage index of the battle about to start
    std::vector<SpriteRef> UnitPortrait;          // scene-set, unit number n at n - 1
    std::vector<Template> UnitList;               // scene-set, names end in the 3-digit unit number
    HeroDictionaryMap HeroDictionary;             // key: unit number in decimal
    std::map<std::string, UnitStatRow> UnitStat;  // key: unit number in decimal
    KeyValuePair StageProgress;
    std::vector<StageEnemyTable> StageInfo;  // stage i at element i
    std::vector<std::string> UnitName;       // unit number n at n - 1
    Formation selectedUnit{};
    int saveGoldCount = 0;
    int saveDataCount = 0;
    int maxStage = 0;  // scene-set

    // Shows a short message over the current screen and logs it.
    void MakeFloatingText(const std::string& msg);

    // The data of a player who has no stored "PlayerData": units 1, 3, 4 and 6 at [0, 1, 0],
    // slots 0, 1, 3 and 4 of the formation preferences, and one more pending save.
    void SetNewPlayerData();
    // The stage progress of a player who has no stored "StageProgress": ("0", "0").
    void SetNewStageProgress();

    // Local preference key of a formation slot: "Selected0" .. "Selected7".
    static std::string SelectedKey(int slot);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    float saveGoldTimer = 0;
    float saveDataTimer = 0;
};

}  // namespace pk::game
