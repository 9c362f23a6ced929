#pragma once
// A unit's identity (unit number and side) and numbers. Identity comes from object names when
// the unit is made: the base is named "Player"; any other unit is a copy of a template whose
// name ends in its three-digit unit number, and is friendly when its parent is "Player Team".
// A deployed unit's numbers follow from the player's record and the balance row at creation;
// an enemy's from SetEnemyStat with the battle clock. Only currentHP changes afterwards.
#include <string>

#include "engine/core/component.h"
#include "game/data/game_types.h"

namespace pk::game {

class Stat : public Component {
  public:
    static constexpr int kPlayerNumber = 999;

    int no = 0;
    bool isFriendly = true;
    int tier = 0;
    int level = 1;
    int cost = 0;           // deploy price; for an enemy, the bounty it pays when it dies
    float attackRange = 0;  // compared with the squared distance to the target
    float hp = 1000;
    float damage = 0;
    float attackSpeed = 0;  // attacks per second
    float moveSpeed = 10;   // world units per second
    float currentHP = 0;

    // An enemy's numbers: this tier, and a level from the battle clock (one per 150 s).
    void SetEnemyStat(int tier);

    // The numbers from a balance row at this tier and level (no row: the default numbers).
    void SetStats(const UnitStatRow* row);

    // The unit number in a unit object's name: the three characters ten before the end.
    static int UnitNumberFromName(const std::string& objectName);

  protected:
    void Awake() override;
};

}  // namespace pk::game
