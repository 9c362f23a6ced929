// The data controller: the only one, the greeting, the new player's data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/data_controller.h"
#include "tests/support/log_lines.h"

namespace pk::game {
namespace {

// Instance is set as soon as the first controller is added. Scene B then builds a second one,
// which still logs its greeting and sets the frame rate before its object goes away, while the
// first keeps its gold and records through both scene loads.
TEST(DataController, FirstOneStaysAcrossScenesAndASecondDestroysItself) {
    LogLines log;
    Engine engine;
    engine.time.targetFrameRate = 30;
    engine.scenes.Register("A", [](Engine& e) { e.CreateObject("Scene A thing"); });
    engine.scenes.Register("B", [](Engine& e) {
        e.CreateObject("DataController copy")->AddComponent<DataController>();
    });
    GameObject* first = engine.CreateObject("DataController");
    auto* data = first->AddComponent<DataController>();
    EXPECT_EQ(DataController::Instance.get(), data);
    EXPECT_EQ(engine.time.targetFrameRate, 60);
    data->gold = 1234;
    data->HeroDictionary["7"] = {1, 2, 3};

    engine.scenes.LoadScene("A");
    // Lowered again so that the 60 checked below can only come from the second controller.
    engine.time.targetFrameRate = 30;
    engine.scenes.LoadScene("B");
    engine.Step(0.02f);
    engine.Step(0.02f);
    EXPECT_EQ(engine.time.targetFrameRate, 60) << "the copy sets the frame rate too";
    EXPECT_EQ(log.Count("안녕하세요"), 2);
    ASSERT_EQ(DataController::Instance.get(), data);
    EXPECT_EQ(engine.FindObjectsOfType<DataController>().size(), 1u);
    EXPECT_EQ(engine.Find("DataController copy"), nullptr);
    EXPECT_EQ(data->gold, 1234);
    EXPECT_EQ(data->HeroDictionary["7"], (HeroRecord{1, 2, 3}));
}

TEST(DataController, ConstructedEmpty) {
    Engine engine;
    auto* data = engine.CreateObject("DataController")->AddComponent<DataController>();
    EXPECT_EQ(data->gold, 0);
    EXPECT_EQ(data->crystal, 0);
    EXPECT_EQ(data->stage, 0);
    EXPECT_FALSE(data->sceneChanging);
    EXPECT_TRUE(data->userId.empty());
    EXPECT_TRUE(data->HeroDictionary.empty());
    for (const FormationRow& row : data->selectedUnit)
        EXPECT_EQ(row, (FormationRow{0, 0, 0}));
}

TEST(DataController, NewPlayerData) {
    Engine engine;
    auto* data = engine.CreateObject("DataController")->AddComponent<DataController>();
    data->SetNewPlayerData();
    data->SetNewStageProgress();
    // Must stop the test on failure, because the loop below uses the dictionary's length to index
    // a four-entry array.
    ASSERT_EQ(data->HeroDictionary.size(), 4u);
    const char* order[] = {"1", "3", "4", "6"};
    int i = 0;
    // Checks the order of iteration as well as the keys, so order[] has to list them as the
    // dictionary yields them.
    for (const auto& [key, record] : data->HeroDictionary) {
        EXPECT_EQ(key, order[i++]);
        EXPECT_EQ(record, (HeroRecord{0, 1, 0}));
    }
    struct Slot {
        int slot, unit;
        bool written;
    };
    // Empty slots get no key at all. GetInt returns 0 for a missing key, so only HasKey can tell
    // an unwritten slot from one stored as 0.
    const Slot slots[] = {{0, 1, true}, {1, 3, true},  {2, 0, false}, {3, 4, true},
                          {4, 6, true}, {5, 0, false}, {6, 0, false}, {7, 0, false}};
    for (const Slot& s : slots) {
        std::string key = DataController::SelectedKey(s.slot);
        EXPECT_EQ(key, "Selected" + std::to_string(s.slot));
        EXPECT_EQ(engine.prefs.HasKey(key), s.written) << key;
        EXPECT_EQ(engine.prefs.GetInt(key), s.unit) << key;
    }
    EXPECT_EQ(data->StageProgress, (KeyValuePair{"0", "0"}));
    EXPECT_EQ(data->saveDataCount, 2);
}

TEST(DataController, MakeFloatingTextLogsEvenWithoutAParent) {
    LogLines log;
    Engine engine;
    auto* data = engine.CreateObject("DataController")->AddComponent<DataController>();
    data->MakeFloatingText("마나가 부족해요!");
    data->MakeFloatingText("");
    EXPECT_EQ(log.Count("마나가 부족해요!"), 1);
    EXPECT_EQ(log.Count(""), 1);
}

TEST(UnitProgression, LevelUpPricesInSinglePrecision) {
    struct Price {
        int tier, level, gold;
    };
    // Compared exactly, so a change of floating-point type or rounding in LevelUpPrice can fail a
    // row even if the formula stays the same.
    const Price prices[] = {{0, 1, 564}, {0, 9, 1473}, {1, 1, 1873}, {2, 5, 10053}, {5, 1, 227918}};
    for (const Price& p : prices)
        EXPECT_EQ(DataController::LevelUpPrice(p.tier, p.level), p.gold)
            << "tier " << p.tier << " level " << p.level;
}

// One attempt at a level-up or an upgrade. The three numbers of a HeroRecord read here as tier,
// level and copies held. goldCount and dataCount are the save counters expected afterwards, which
// stay at 0 when the attempt is refused.
struct Progression {
    const char* name;
    bool upgrade;  // else a level-up
    int unit;
    HeroRecord before;
    int gold;
    const char* message;  // nullptr: done
    HeroRecord after;
    int goldAfter, goldCount, dataCount;
};

TEST(UnitProgression, LevelUpAndUpgradeCheckInOrderAndMarkTheSaves) {
    const Progression cases[] = {
        {"level-up with exactly the price", false, 1, {0, 1, 0}, 564, nullptr, {0, 2, 0}, 0, 1, 1},
        {"level-up one gold short",
         false,
         1,
         {0, 1, 0},
         563,
         "골드가 부족합니다",
         {0, 1, 0},
         563,
         0,
         0},
        {"level-up at level 10",
         false,
         1,
         {0, 10, 0},
         999999,
         "최대 레벨입니다",
         {0, 10, 0},
         999999,
         0,
         0},
        {"tier 5 still levels up",
         false,
         1,
         {5, 3, 0},
         999999,
         nullptr,
         {5, 4, 0},
         999999 - DataController::LevelUpPrice(5, 3),
         1,
         1},
        {"upgrade at level 10", true, 1, {0, 10, 3}, 0, nullptr, {1, 1, 1}, 0, 0, 1},
        {"upgrade tests the level before the copies",
         true,
         1,
         {1, 9, 10},
         0,
         "레벨이 부족합니다",
         {1, 9, 10},
         0,
         0,
         0},
        {"upgrade short of copies",
         true,
         1,
         {1, 10, 3},
         0,
         "보유 유닛이 부족합니다",
         {1, 10, 3},
         0,
         0,
         0},
        {"upgrade tests the tier first",
         true,
         1,
         {5, 3, 99},
         0,
         "최대 단계입니다",
         {5, 3, 99},
         0,
         0,
         0},
        {"unit not owned", true, 12, {0, 10, 9}, 0, "", {0, 10, 9}, 0, 0, 0},
        {"level-up of a unit not owned", false, 12, {0, 1, 0}, 5000, "", {0, 1, 0}, 5000, 0, 0},
    };
    for (const Progression& c : cases) {
        SCOPED_TRACE(c.name);
        LogLines log;
        Engine engine;
        auto* data = engine.CreateObject("DataController")->AddComponent<DataController>();
        data->HeroDictionary["1"] = c.unit == 1 ? c.before : HeroRecord{0, 1, 0};
        data->gold = c.gold;
        size_t linesBefore = log.lines().size();
        std::vector<int> called;
        HeroRecord seenInCallback{};
        auto callback = [&](int unit) {
            called.push_back(unit);
            seenInCallback = data->HeroDictionary["1"];
        };
        if (c.upgrade)
            data->UnitUpgrade(c.unit, callback);
        else
            data->UnitLevelUp(c.unit, callback);
        if (c.unit == 1) {
            EXPECT_EQ(data->HeroDictionary["1"], c.after);
        }
        EXPECT_EQ(data->HeroDictionary.count("12"), 0u);
        EXPECT_EQ(data->gold, c.goldAfter);
        EXPECT_EQ(data->saveGoldCount, c.goldCount);
        EXPECT_EQ(data->saveDataCount, c.dataCount);
        if (c.message == nullptr) {
            EXPECT_EQ(called, std::vector<int>{c.unit});
            EXPECT_EQ(seenInCallback, c.after) << "the record is stored before the callback";
        } else {
            EXPECT_TRUE(called.empty());
            if (*c.message) {
                EXPECT_EQ(log.Count(c.message), 1);
            } else {
                EXPECT_EQ(log.lines().size(), linesBefore) << "nothing shown";
            }
        }
    }
}

TEST(StartButton, NeedsAKnownStageAndThreeUnits) {
    struct Start {
        const char* name;
        int stage;
        std::vector<int> slots;  // slots holding a unit
        const char* message;     // nullptr: the battle is asked for
    };
    const Start cases[] = {
        {"two units", 0, {0, 5}, "3개 이상의 유닛을 장착하세요"},
        {"three units in any slots", 1, {2, 5, 7}, nullptr},
        {"stage equal to the number of tables", 2, {0, 1, 2}, "잘못된 접근입니다."},
        {"negative stage", -1, {0, 1, 2}, "잘못된 접근입니다."},
    };
    for (const Start& c : cases) {
        SCOPED_TRACE(c.name);
        LogLines log;
        Engine engine;
        auto* data = engine.CreateObject("DataController")->AddComponent<DataController>();
        data->StageInfo = {{{1, 0}}, {{2, 0}}};
        for (int slot : c.slots)
            data->selectedUnit[slot] = {3, 0, 1};
        data->StartButton(c.stage);
        EXPECT_EQ(data->stage, c.stage) << "the stage is kept even when refused";
        if (c.message) {
            EXPECT_EQ(log.Count(c.message), 1);
            EXPECT_EQ(log.Count(fmt::format("Select Stage : {}", c.stage)),
                      c.message == std::string("잘못된 접근입니다.") ? 0 : 1);
        } else {
            EXPECT_EQ(log.Count(fmt::format("Select Stage : {}", c.stage)), 1);
            EXPECT_EQ(log.Count("Scene Load Begin"), 0) << "no loading screen in this test";
            EXPECT_TRUE(log.Contains("Loading UI")) << "the loader was asked for";
        }
    }
}

}  // namespace
}  // namespace pk::game
