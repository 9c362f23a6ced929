#include "game/scenes/run_data.h"

#include <chrono>

#include "backend/client/client.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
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

bool ReadTablesFromFolder(const std::string& dir, DataController& data, std::string& error) {
    TitleData title;
    if (!ReadTitleDataFile(dir + "/title-data.json", title, error)) return false;
    data.UnitStat = std::move(title.unitStat);
    data.StageInfo = std::move(title.stageInfo);
    data.UnitName = std::move(title.unitName);
    return true;
}

// The launch's data is in, or given up on: the scene asked for meanwhile is loaded for real.
void EndLaunch(Engine& engine, LaunchProgress& progress, const std::string& error) {
    progress.ready = true;
    progress.error = error;
    if (!error.empty()) log::Error("Launch data: " + error);
    if (!progress.wanted.empty()) engine.scenes.LoadSceneAsync(progress.wanted);
}

// Signs the launch account in and reads the balance tables, one answer per frame at most,
// on the data controller's object. It owns its calls: once it gives up (or is done) it goes,
// and answers still to come are dropped with it.
class LaunchReader : public Component {
  public:
    std::shared_ptr<LaunchProgress> progress;
    std::chrono::steady_clock::time_point deadline;

    void Begin(DataController& data) {
        backend::LoginWithCustomIdRequest login;
        login.customId = kLaunchAccount;
        Ref<DataController> owner(&data);
        data.backend->LoginWithCustomId(
            *this, login,
            [this, owner](const backend::LoginAnswer& answer) {
                DataController* d = owner.get();
                if (!d || !d->backend) return Finish("the data controller is gone");
                d->SetSignedIn(answer);
                d->backend->GetTitleData(
                    *this, {},
                    [this, owner](const backend::GetTitleDataAnswer& tables) {
                        std::string error;
                        DataController* d = owner.get();
                        if (d && !d->ApplyTitleData(tables.data, error)) return Finish(error);
                        Finish(d ? "" : "the data controller is gone");
                    },
                    [this](const backend::Error& e) { Finish(e.Report()); });
            },
            [this](const backend::Error& e) { Finish(e.Report()); });
    }

  protected:
    void Update() override {
        if (!done_ && std::chrono::steady_clock::now() > deadline)
            Finish("the backend did not answer in time");
    }

  private:
    void Finish(const std::string& error) {
        if (done_) return;
        done_ = true;
        EndLaunch(engine(), *progress, error);
        engine().Destroy(this);
    }

    bool done_ = false;
};

}  // namespace

DataController* MakeDataControllerObject(Engine& engine, const BackendMaker& makeBackend) {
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
    data->KeepChargesIn(DataPath("crystal-charges.json"));
    data->KeepUnsavedIn(DataPath("unsaved-changes.json"));
    data->UnitList = MakeUnitTemplates();
    data->UnitPortrait = UnitPortraitList();
    data->maxStage = 9;
    // Made inside a scene builder, the new controller wakes only when the builder ends; a kept
    // one from earlier makes this copy go, so it needs no client.
    if (!DataController::Instance || DataController::Instance.get() == data)
        if (makeBackend) data->backend = makeBackend(engine.mainThread);
    return data;
}

std::shared_ptr<LaunchProgress> StartLaunchData(DataController& data,
                                                const LaunchOptions& options) {
    auto progress = std::make_shared<LaunchProgress>();
    std::vector<FormationRow> rows;
    std::string error;
    if (options.formation.empty()) {
        for (int unit : kNewPlayerUnits)
            rows.push_back({unit, 0, 1});
    } else if (!ParseFormation(options.formation, int(data.UnitList.size()), rows, error)) {
        log::Error("Launch data: " + error);
        progress->error = error;
        return progress;
    }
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

    if (!options.contentDir.empty()) {
        if (!ReadTablesFromFolder(options.contentDir, data, error))
            log::Error("Launch data: " + error);
        progress->error = error;
        return progress;
    }
    if (!data.backend) {
        log::Error("Launch data: no backend client");
        progress->error = "no backend client";
        return progress;
    }
    progress->ready = false;
    auto* reader = data.gameObject()->AddComponent<LaunchReader>();
    reader->progress = progress;
    reader->deadline = std::chrono::steady_clock::now() + options.launchWait;
    reader->Begin(data);
    return progress;
}

}  // namespace pk::game
