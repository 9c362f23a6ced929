// A short career of the simulator: a fresh account on its own embedded backend, battles in
// the real battle scene, the result panel's payout, the reward reveal and the spending between
// battles. The figures of every battle line must add up to the state the career ends with.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "apps/shared/game_backend.h"
#include "backend/embedded/embedded_transport.h"
#include "engine/core/engine.h"
#include "game/campaign/campaign.h"
#include "game/campaign/progression_policy.h"
#include "game/data/data_controller.h"
#include "game/data/data_json.h"

namespace pk::game {
namespace {

using Json = nlohmann::ordered_json;

struct ShortCareer {
    CampaignSummary summary;
    std::vector<Json> lines;
};

ShortCareer Play(int battles, uint64_t seed) {
    ShortCareer c;
    CampaignOptions o;
    o.seed = seed;
    o.maxBattles = battles;
    o.makeBackend = app::MakeCareerBackend;
    c.summary = RunCampaign(o, [&](const Json& line) { c.lines.push_back(line); });
    return c;
}

TEST(Campaign, AShortCareerPaysEveryBattleAndSpendsIt) {
    ShortCareer c = Play(4, 3);
    ASSERT_TRUE(c.summary.ok) << c.summary.error;
    ASSERT_EQ(c.summary.battles, 4);
    ASSERT_EQ(c.lines.size(), 4u);

    TitleData title;
    std::string error;
    ASSERT_TRUE(ReadTitleDataFile(backend::FindContentDir() + "/title-data.json", title, error))
        << error;

    // The first battle of a new player clears the first stage.
    const Json& first = c.lines[0];
    EXPECT_EQ(first["stage"], 0);
    EXPECT_EQ(first["outcome"], "clear");
    EXPECT_TRUE(first["firstClear"].get<bool>());
    ASSERT_FALSE(c.summary.clears.empty());
    EXPECT_EQ(c.summary.clears[0].stage, 0);
    EXPECT_EQ(c.summary.clears[0].battle, 1);

    int gold = 0, crystals = 0;
    double play = 0;
    int frontier = 0;
    for (const Json& line : c.lines) {
        SCOPED_TRACE(line.dump());
        float clock = line["clock"].get<float>();
        int minutes = int(clock) / 60;
        bool clear = line["outcome"] == "clear";
        // The result panel's reward reached the player's gold, the minutes became crystals.
        EXPECT_EQ(line["goldPaid"], line["goldReward"]);
        EXPECT_GT(line["goldReward"].get<int>(), 0);
        EXPECT_EQ(line["crystalsGranted"].get<int>(), std::min(minutes, 10));
        // A clear gives a unit of the stage's enemy table; a failure none.
        int unit = line["unitReward"];
        int stage = line["stage"];
        if (line["farming"].get<bool>()) {
            EXPECT_EQ(stage, frontier - 1) << "a replay of the stage before";
        } else {
            EXPECT_EQ(stage, frontier) << "the player plays the furthest stage open";
        }
        if (clear) {
            std::set<int> table;
            for (const auto& row : title.stageInfo[stage])
                table.insert(row[0]);
            EXPECT_TRUE(table.count(unit)) << unit;
        } else {
            EXPECT_EQ(unit, 0);
        }
        if (line["firstClear"].get<bool>()) ++frontier;
        gold = line["gold"];
        crystals = line["crystal"];
        play += clock;
        // Gold that pays for a level-up of a formation unit is never left unspent.
        for (const Json& row : line["formation"]) {
            if (row[2].get<int>() < 10) {
                EXPECT_LT(gold, DataController::LevelUpPrice(row[1], row[2])) << row.dump();
            }
        }
    }
    EXPECT_GT(c.summary.levelUps, 0) << "the first rewards went into level-ups";
    EXPECT_EQ(c.summary.gold.back(), gold);
    EXPECT_EQ(c.summary.crystals.back(), crystals);
    EXPECT_DOUBLE_EQ(c.summary.playSeconds, play);

    Json summary = c.summary.ToJson();
    EXPECT_EQ(summary["battles"], 4);
    EXPECT_TRUE(summary["curve"]["firstStageInFirstBattle"].get<bool>());
}

TEST(Campaign, SameSeedSameCareer) {
    ShortCareer a = Play(2, 9);
    ShortCareer b = Play(2, 9);
    ASSERT_TRUE(a.summary.ok && b.summary.ok);
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (size_t i = 0; i < a.lines.size(); ++i) {
        Json x = a.lines[i], y = b.lines[i];
        EXPECT_EQ(x, y);
    }
}

// The formation is the eight strongest owned units, strongest first, written where the unit
// menu writes it.
TEST(Campaign, FormationTakesTheStrongestUnits) {
    Engine engine;
    GameObject* o = engine.CreateObject("DataController");
    auto* data = o->AddComponent<DataController>();
    for (int unit = 1; unit <= 10; ++unit)
        data->UnitStat[std::to_string(unit)] = {10, 1, 100, 10, float(unit), 1, 1, 0, 1, 0};
    // Unit u has damage u at multiplier 0; levels add one growth step each.
    data->HeroDictionary["3"] = {0, 1, 0};   // damage 3
    data->HeroDictionary["9"] = {0, 1, 0};   // 9
    data->HeroDictionary["2"] = {0, 10, 0};  // 2 + 9 = 11, with more hit points too
    data->HeroDictionary["5"] = {1, 1, 0};   // 5 + 10 = 15
    for (int unit : {1, 4, 6, 7, 8})
        data->HeroDictionary[std::to_string(unit)] = {0, 1, 0};
    ProgressionPolicy::ChooseFormation(*data);
    std::vector<int> order;
    for (const FormationRow& row : data->selectedUnit)
        order.push_back(row[0]);
    EXPECT_EQ(order, (std::vector<int>{5, 2, 9, 8, 7, 6, 4, 3})) << "unit 1 is the weakest";
    EXPECT_EQ(data->selectedUnit[0], (FormationRow{5, 1, 1}));
    for (int slot = 0; slot < kFormationSlots; ++slot)
        EXPECT_EQ(engine.prefs.GetInt(DataController::SelectedKey(slot)), order[slot]);
}

}  // namespace
}  // namespace pk::game
