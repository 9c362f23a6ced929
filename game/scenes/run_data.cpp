#include "game/scenes/run_data.h"

#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/paths.h"
#include "game/content/art.h"
#include "game/content/unit_kinds.h"
#include "game/data/data_controller.h"
#include "game/data/data_json.h"
#include "game/data/desktop_store.h"
#include "game/data/formation_text.h"
#include "game/data/iap_manager.h"
#include "game/data/random_box.h"
#include "game/scenes/random_box_screen.h"
#include "game/scenes/test_purchase_screen.h"
#include "game/scenes/unit_templates.h"
#include "game/shell/floating_text.h"

namespace pk::game {

namespace {

// The account a battle opened straight from the command line plays on: its formation is the
// command line's, so it stays apart from the player's own progress.
constexpr const char* kLaunchAccount = "battle-launch";
constexpr auto kLaunchWait = std::chrono::seconds(10);

// Signs the launch account in and reads the balance tables, before the first frame.
bool ReadTablesFromBackend(Engine& engine, DataController& data, std::string& error) {
    if (!data.backend) {
        error = "no backend client";
        return false;
    }
    enum class State { Waiting, Done, Failed } state = State::Waiting;
    auto fail = [&](const backend::Error& e) {
        error = e.Report();
        state = State::Failed;
    };
    backend::LoginWithCustomIdRequest login;
    login.customId = kLaunchAccount;
    data.backend->LoginWithCustomId(
        login,
        [&](const backend::LoginAnswer& answer) {
            data.SetSignedIn(answer);
            data.backend->GetTitleData(
                {},
                [&](const backend::GetTitleDataAnswer& tables) {
                    state = data.ApplyTitleData(tables.data, error) ? State::Done : State::Failed;
                },
                fail);
        },
        fail);
    auto end = std::chrono::steady_clock::now() + kLaunchWait;
    while (state == State::Waiting && std::chrono::steady_clock::now() < end) {
        engine.mainThread.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (state == State::Waiting) error = "the backend did not answer in time";
    // Handlers still queued refer to this frame's locals: they must never run.
    if (state == State::Waiting) data.backend.reset();
    return state == State::Done;
}

bool ReadTablesFromFolder(const std::string& dir, DataController& data, std::string& error) {
    TitleData title;
    if (!ReadTitleDataFile(dir + "/title-data.json", title, error)) return false;
    data.UnitStat = std::move(title.unitStat);
    data.StageInfo = std::move(title.stageInfo);
    data.UnitName = std::move(title.unitName);
    return true;
}

}  // namespace

DataController* MakeDataControllerObject(Engine& engine, const std::string& serverUrl) {
    GameObject* o = engine.CreateObject("DataController");
    auto* floating = o->AddComponent<FloatingText>();
    floating->textTemplate = MakeFloatingTextTemplate();
    floating->driftTime = 1.2f;
    auto* data = o->AddComponent<DataController>();
    data->floatingText = floating;
    auto* box = o->AddComponent<RandomBox>();
    box->ui = RandomBoxScreenTemplate();
    data->randomBox = box;
    auto* store = o->AddComponent<IAPManager>();
    store->store =
        MakeDesktopStore(TestStoreKeyFromEnvironment(), DataPath("test-store-purchases.json"),
                         TestPurchaseDialogTemplate());
    data->iAPManager = store;
    data->UnitList = MakeUnitTemplates();
    data->UnitPortrait = UnitPortraitList();
    data->maxStage = 9;
    // Made inside a scene builder, the new controller wakes only when the builder ends; a kept
    // one from earlier makes this copy go, so it needs no client.
    if (!DataController::Instance || DataController::Instance.get() == data)
        data->backend = MakeBackendClient(engine.mainThread, serverUrl);
    return data;
}

bool FillLaunchData(DataController& data, const LaunchOptions& options, std::string& error) {
    std::vector<FormationRow> rows;
    if (options.formation.empty()) {
        for (int unit : kNewPlayerUnits)
            rows.push_back({unit, 0, 1});
    } else if (!ParseFormation(options.formation, int(data.UnitList.size()), rows, error)) {
        return false;
    }

    bool tables = options.contentDir.empty()
                      ? ReadTablesFromBackend(data.engine(), data, error)
                      : ReadTablesFromFolder(options.contentDir, data, error);
    if (!tables) return false;
    data.HeroDictionary.clear();
    data.selectedUnit = {};
    // Without a formation the new player's slots; with one, the slots in the order given.
    for (size_t i = 0; i < rows.size(); ++i) {
        int slot = options.formation.empty() ? kNewPlayerSlots[i] : int(i);
        data.selectedUnit[slot] = rows[i];
        data.HeroDictionary[std::to_string(rows[i][0])] = {rows[i][1], rows[i][2], 0};
    }
    data.StageProgress = {"0", "0"};
    data.stage = options.stage;
    return true;
}

}  // namespace pk::game
