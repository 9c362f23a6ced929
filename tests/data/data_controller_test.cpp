// The data controller: the only one, the greeting, the new player's data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/data_controller.h"

namespace pk::game {
namespace {

struct LogLines {
    std::vector<std::string> lines;
    log::Capture previous;
    LogLines() {
        log::SetStderr(false);
        previous =
            log::SetCapture([this](log::Level, std::string_view l) { lines.emplace_back(l); });
    }
    ~LogLines() { log::SetCapture(previous); }
    int Count(const std::string& line) const {
        return int(std::count(lines.begin(), lines.end(), line));
    }
};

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
    EXPECT_FALSE(data->isLoading);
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
    ASSERT_EQ(data->HeroDictionary.size(), 4u);
    const char* order[] = {"1", "3", "4", "6"};
    int i = 0;
    for (const auto& [key, record] : data->HeroDictionary) {
        EXPECT_EQ(key, order[i++]);
        EXPECT_EQ(record, (HeroRecord{0, 1, 0}));
    }
    struct Slot {
        int slot, unit;
        bool written;
    };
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

}  // namespace
}  // namespace pk::game
