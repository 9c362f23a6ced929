#include "game/data/random_box.h"

#include "backend/client/client.h"
#include "common/secure_random.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/data_controller.h"
#include "game/data/random_box_ui.h"
#include "game/data/refusal_text.h"

namespace pk::game {

namespace {

constexpr const char* kCurrency = "GD";

// UnitStat is keyed by the unit number as decimal text, so unit 7 is looked up as "7".
bool HasStatRow(const DataController& data, int unitNumber) {
    return data.UnitStat.count(std::to_string(unitNumber)) > 0;
}

}  // namespace

bool RandomBox::AnyKindToDraw() {
    const DataController* data = DataController::Instance.get();
    if (!data) return false;
    for (int u = 1; u <= int(data->UnitList.size()); ++u)
        if (HasStatRow(*data, u)) return true;
    return false;
}

bool RandomBox::AnyKindToDraw(const StageEnemyTable& table) {
    const DataController* data = DataController::Instance.get();
    if (!data) return false;
    for (const StageEnemyRow& row : table)
        if (HasStatRow(*data, row[0])) return true;
    return false;
}

void RandomBox::openRandomBox(bool reveal) {
    if (!AnyKindToDraw()) {
        log::Error("Random box: no unit kind has a balance row");
        return;
    }
    const DataController& data = *DataController::Instance;
    int u;
    // The loop ends because the check above found at least one kind with a row. Range leaves out
    // its upper bound: with 5 templates it gives 0 to 4, so u is 1 to 5. Drawing again after a
    // miss keeps the chances equal among the kinds that have rows.
    do {
        u = engine().random.Range(0, int(data.UnitList.size())) + 1;
    } while (!HasStatRow(data, u));
    AddUnit(u, reveal);
}

void RandomBox::openChooseBox(const StageEnemyTable& table) {
    if (!AnyKindToDraw(table)) {
        log::Error("Stage reward: no unit of the stage's table has a balance row");
        return;
    }
    const DataController& data = *DataController::Instance;
    int u;
    do {
        // Picks rows, not kinds: a kind that fills two of three drawable rows comes up two times
        // in three.
        u = table[size_t(engine().random.Range(0, int(table.size())))][0];
    } while (!HasStatRow(data, u));
    AddUnit(u);
}

void RandomBox::AddUnit(int u, bool reveal) {
    DataController& data = *DataController::Instance;
    std::string key = std::to_string(u);
    // A first copy is stored as {0, 1, 0}; a repeat raises just the last value, so the third copy
    // leaves {0, 1, 2}.
    if (auto it = data.HeroDictionary.find(key); it != data.HeroDictionary.end())
        it->second[2] += 1;
    else
        data.HeroDictionary[key] = HeroRecord{0, 1, 0};
    // Counted before the reveal, so the unit is still marked for saving when the screen is skipped
    // or not set.
    ++data.saveDataCount;

    if (!reveal) {
        log::Info("Random box: unit " + key + " added without its reveal");
        return;
    }
    if (!ui) {
        log::Error("Random box: no reveal screen");
        return;
    }
    GameObject* screen = engine().Instantiate(ui, Vec2{0, 0}, 0);
    if (auto* reveal = screen->GetComponent<RandomBoxUI>()) reveal->StartRandomBoxUI(u);
}

void DataController::OpenRandomBox(const StageEnemyTable& table) {
    if (randomBox) randomBox->openChooseBox(table);
}

void DataController::OpenRandomBox() {
    if (crystal < RandomBox::kPrice) {
        MakeFloatingText(kNotEnoughCrystalsText);
        return;
    }
    // A box that could not be drawn is not sold.
    if (!randomBox || !RandomBox::AnyKindToDraw() || !backend) {
        log::Error("Random box: cannot be opened (no box, no unit kinds or no backend)");
        MakeFloatingText(kErrorOccurredText);
        return;
    }
    // The reveal belongs to the screen the box was bought on; paid later elsewhere (a battle,
    // whose reveal would leave it), the unit is added all the same.
    std::string scene = engine().scenes.activeSceneName();
    Ref<DataController> self = this;
    auto failed = [self](const backend::Error& error) {
        log::Info(error.Report());
        if (self) self->MakeFloatingText(kErrorOccurredText);
    };
    backend->GetInventory(
        *this, {},
        [self, scene](const backend::GetInventoryAnswer& inventory) {
            if (!self || !self->backend) return;
            auto gd = inventory.currencies.find(kCurrency);
            self->crystal = gd == inventory.currencies.end() ? 0 : int(gd->second);
            if (gd == inventory.currencies.end() || gd->second < RandomBox::kPrice) {
                self->MakeFloatingText(kNotEnoughCrystalsText);
                return;
            }
            self->PayCrystals(RandomBox::kPrice, {ChargeFor::Kind::RandomBox, 0, scene});
        },
        failed);
}

}  // namespace pk::game
