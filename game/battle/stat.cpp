/*
 * Gives a unit its number, side and combat figures. Awake reads the identity from the object's
 * name and parent, so both must be set before it runs, and fills in a friendly unit's figures. An
 * enemy gets its figures from a later SetEnemyStat call. Both paths go through SetStats and then
 * fill currentHP; the base looks up no row and keeps the figures it came with.
 */
#include "game/battle/stat.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "game/battle/in_game_controller.h"
#include "game/data/data_controller.h"

namespace pk::game {
namespace {

constexpr const char* kPlayerName = "Player";
constexpr const char* kPlayerTeamName = "Player Team";
// A copy's name is its template's name plus "(Clone)"; the unit number ends the template name.
constexpr size_t kNumberFromEnd = 10;
constexpr size_t kNumberDigits = 3;

// Null when the data controller or the row is missing, which SetStats answers with default
// numbers.
const UnitStatRow* FindRow(int no) {
    DataController* data = DataController::Instance.get();
    if (!data) return nullptr;
    auto it = data->UnitStat.find(std::to_string(no));
    return it == data->UnitStat.end() ? nullptr : &it->second;
}

}  // namespace

int Stat::UnitNumberFromName(const std::string& objectName) {
    if (objectName.size() < kNumberFromEnd) return 0;
    int no = 0;
    for (size_t i = 0; i < kNumberDigits; ++i) {
        // "(Clone)" takes 7 characters and the digits 3, so "Unit012(Clone)" is read from its '0'
        // on and gives 12.
        char c = objectName[objectName.size() - kNumberFromEnd + i];
        if (c < '0' || c > '9') return 0;
        no = no * 10 + (c - '0');
    }
    return no;
}

void Stat::Awake() {
    GameObject* self = gameObject();
    if (self->name == kPlayerName) {
        no = kPlayerNumber;
        isFriendly = true;
    } else {
        no = UnitNumberFromName(self->name);
        isFriendly = self->parent() && self->parent()->name == kPlayerTeamName;
        if (isFriendly) {
            DataController* data = DataController::Instance.get();
            if (data) {
                auto it = data->HeroDictionary.find(std::to_string(no));
                if (it != data->HeroDictionary.end()) {
                    // The record holds the tier first, then the level; a unit without a record
                    // keeps tier 0 and level 1.
                    tier = it->second[0];
                    level = it->second[1];
                }
            }
            SetStats(FindRow(no));
        }
    }
    currentHP = hp;
}

void Stat::SetEnemyStat(int tier) {
    this->tier = tier;
    InGameController* battle = InGameController::Instance.get();
    float clock = battle ? battle->time : 0;
    // Integer division after rounding: 149.4 s gives level 0, 150 s level 1 and 299.6 s level 2.
    level = RoundToInt(clock) / 150;
    SetStats(FindRow(no));
    // Awake filled currentHP from the hp of that moment, so it has to be filled again from the new
    // one.
    currentHP = hp;
}

void Stat::SetStats(const UnitStatRow* row) {
    if (!row) {
        cost = 10;
        attackRange = 5;
        hp = 50;
        damage = 10;
        attackSpeed = 1;
        moveSpeed = 1;
        return;
    }
    const UnitStatRow& r = *row;
    // The scaled figures come in pairs of base and growth: a base of 100 with a growth of 10 gives
    // 130 at k = 3. Cost and range do not scale.
    float k = float(StatMultiplier(tier, level));
    cost = RoundToInt(r[0]);
    attackRange = r[1];
    hp = r[2] + r[3] * k;
    damage = r[4] + r[5] * k;
    attackSpeed = r[6] + r[7] * k;
    moveSpeed = r[8] + r[9] * k;
}

}  // namespace pk::game
