#include "game/campaign/progression_policy.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/core/engine.h"
#include "game/data/data_controller.h"
#include "game/data/random_box.h"
#include "game/lobby/lobby_ui_manager.h"

namespace pk::game {
namespace {

constexpr float kAnswerSeconds = 10;  // of play, for a backend answer

int Owned(const DataController& data) {
    return int(data.HeroDictionary.size());
}

}  // namespace

ProgressionPolicy::ProgressionPolicy(WaitUntil waitUntil, CloseReveal closeReveal)
    : waitUntil_(std::move(waitUntil)), closeReveal_(std::move(closeReveal)) {}

float ProgressionPolicy::Strength(const DataController& data, int unitNum, int tier, int level) {
    auto it = data.UnitStat.find(std::to_string(unitNum));
    if (it == data.UnitStat.end()) return 0;
    const UnitStatRow& r = it->second;
    float k = float(level + 10 * tier - 1);
    return (r[2] + r[3] * k) * (r[4] + r[5] * k) * (r[6] + r[7] * k);
}

void ProgressionPolicy::ChooseFormation(DataController& data) {
    std::vector<FormationRow> owned;
    for (const auto& [key, record] : data.HeroDictionary)
        owned.push_back({std::stoi(key), record[0], record[1]});
    std::stable_sort(owned.begin(), owned.end(), [&](const FormationRow& a, const FormationRow& b) {
        return Strength(data, a[0], a[1], a[2]) > Strength(data, b[0], b[1], b[2]);
    });
    Prefs& prefs = Engine::Get().prefs;
    for (int slot = 0; slot < kFormationSlots; ++slot) {
        FormationRow row = slot < int(owned.size()) ? owned[slot] : FormationRow{0, 0, 0};
        data.selectedUnit[slot] = row;
        prefs.SetInt(DataController::SelectedKey(slot), row[0]);
    }
}

bool ProgressionPolicy::WantsBox(const DataController& data) const {
    if (data.crystal < RandomBox::kPrice) return false;
    if (Owned(data) < kFormationSlots) return true;
    // A unit that has reached level 10 waits for copies to rise a tier.
    for (const auto& [key, record] : data.HeroDictionary)
        if (record[0] < kMaxTier && record[1] >= kMaxLevel &&
            record[2] < DataController::UpgradeCopies(record[0]))
            return true;
    return false;
}

bool ProgressionPolicy::BuyBox(DataController& data, Spending& spent) {
    int before = data.crystal;
    data.OpenRandomBox();
    // The box opens in the answer to the subtraction, and its reveal screen shows.
    bool paid = waitUntil_([&] { return data.crystal < before; }, kAnswerSeconds);
    if (!paid) return false;
    int unit = closeReveal_();
    ++spent.boxes;
    if (unit != 0) spent.boxUnits.push_back(unit);
    return true;
}

bool ProgressionPolicy::BuyGoldPackage(DataController& data, Spending& spent) {
    for (auto it = kGoldPackages.rbegin(); it != kGoldPackages.rend(); ++it) {
        if (data.crystal < it->crystal) continue;
        int before = data.gold;
        data.BuyGold(it->crystal, it->gold);
        if (!waitUntil_([&] { return data.gold > before; }, kAnswerSeconds)) return false;
        ++spent.goldPackages;
        return true;
    }
    return false;
}

int ProgressionPolicy::CheapestLevelUp(const DataController& data, int& unitNum) const {
    int best = INT_MAX;
    unitNum = 0;
    for (const FormationRow& row : data.selectedUnit) {
        if (row[0] == 0) continue;
        auto it = data.HeroDictionary.find(std::to_string(row[0]));
        if (it == data.HeroDictionary.end() || it->second[1] >= kMaxLevel) continue;
        int price = DataController::LevelUpPrice(it->second[0], it->second[1]);
        if (price < best) best = price, unitNum = row[0];
    }
    return best;
}

Spending ProgressionPolicy::Spend(DataController& data) {
    Spending spent;
    auto upgrades = [&] {
        for (const auto& [key, record] : HeroDictionaryMap(data.HeroDictionary))
            if (record[0] < kMaxTier && record[1] >= kMaxLevel &&
                record[2] >= DataController::UpgradeCopies(record[0])) {
                bool done = false;
                data.UnitUpgrade(std::stoi(key), [&](int) { done = true; });
                spent.upgrades += done;
            }
    };
    upgrades();
    while (WantsBox(data) && BuyBox(data, spent))
        upgrades();
    ChooseFormation(data);

    // Level-ups, cheapest first; when gold runs short, a gold package if the crystals allow.
    for (;;) {
        int unitNum = 0;
        int price = CheapestLevelUp(data, unitNum);
        if (unitNum == 0) break;
        if (data.gold < price) {
            if (BuyGoldPackage(data, spent)) continue;
            break;
        }
        bool done = false;
        data.UnitLevelUp(unitNum, [&](int) { done = true; });
        if (!done) break;
        ++spent.levelUps;
        // A new level can make another unit the stronger one; the formation follows.
        ChooseFormation(data);
    }
    upgrades();
    ChooseFormation(data);
    return spent;
}

}  // namespace pk::game
