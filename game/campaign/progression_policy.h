#pragma once
// The simulator's player between battles, spending as a sensible player would, through the
// data controller's own operations (the ones the lobby's buttons call):
//   1. upgrades: every unit at level 10 with the spare copies for its next tier;
//   2. crystals: a random box while the formation lacks kinds or a unit at level 10 waits for
//      copies; otherwise the largest gold package affordable once gold runs short;
//   3. level-ups: the cheapest level-up of a formation unit, again and again while gold lasts;
//   4. the formation: the eight strongest owned units, strongest first.
// Backend answers (boxes, gold packages) are waited for by stepping the engine.
#include <functional>
#include <vector>

#include "game/data/game_types.h"

namespace pk::game {

class DataController;

struct Spending {
    int levelUps = 0;
    int upgrades = 0;
    int boxes = 0;
    int goldPackages = 0;
    std::vector<int> boxUnits;  // units the boxes gave
};

class ProgressionPolicy {
  public:
    // Steps the engine until done() holds or the seconds of play have passed; false on time-out.
    using WaitUntil = std::function<bool(const std::function<bool()>& done, float seconds)>;
    // Closes a reveal screen that is showing (and waits for it); the unit it showed, or 0.
    using CloseReveal = std::function<int()>;

    ProgressionPolicy(WaitUntil waitUntil, CloseReveal closeReveal);

    Spending Spend(DataController& data);

    // The combat worth of a unit kind at a tier and level: hit points × damage × attacks per
    // second of its grown numbers. 0 for a kind without a balance row.
    static float Strength(const DataController& data, int unitNum, int tier, int level);
    // The formation of the eight strongest owned units, written where the unit menu writes it
    // (rows and the "Selected" preferences).
    static void ChooseFormation(DataController& data);

  private:
    bool WantsBox(const DataController& data) const;
    bool BuyBox(DataController& data, Spending& spent);
    bool BuyGoldPackage(DataController& data, Spending& spent);
    int CheapestLevelUp(const DataController& data, int& unitNum) const;

    WaitUntil waitUntil_;
    CloseReveal closeReveal_;
};

}  // namespace pk::game
