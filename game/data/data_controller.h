#pragma once
// The run-long game data: balance tables, the player's data, the formation, the signed-in
// identity and the other run-long components. The first one made stays the only one and
// survives every scene change; a later copy destroys itself. Other components read and write
// its public fields directly through Instance. Thread: main only.
//
// The backend: `backend` is the run's one client (backend/client/client.h), made by the
// program and handed over with the controller (a pixelkeep-server's, or the embedded backend's
// over the SQLite file in the data folder). Every other part of the game reaches the backend
// through it. A test signs in directly:
//
//   data->backend = pk::backend::MakeEmbeddedClient({dbPath, pk::backend::FindContentDir(), {}},
//                                                 engine.mainThread);
//   data->backend->LoginWithCustomId(*data, {.., customId}, [data](const LoginAnswer& a) {
//       data->SetSignedIn(a); }, ...);  // the data controller owns the call
//
// then steps the engine until the answer has come (tests/data/data_fixture.h does all this).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"
#include "game/data/deferred_save.h"
#include "game/data/game_types.h"
#include "game/data/lobby_entry_reads.h"
#include "game/data/pending_payments.h"
#include "game/data/unsaved_changes.h"

namespace pk::backend {
class Client;
struct Error;
struct GetInventoryAnswer;
struct LoginAnswer;
}  // namespace pk::backend

namespace pk::game {

class FloatingText;
class RandomBox;
class IAPManager;

// A new player's units and the formation slots they fill.
constexpr int kNewPlayerUnits[] = {1, 3, 4, 6};
constexpr int kNewPlayerSlots[] = {0, 1, 3, 4};

class DataController : public Component {
  public:
    DataController();
    ~DataController() override;  // where the client is whole

    // The one data controller; empty until the first is made.
    static Ref<DataController> Instance;

    // Seconds a change waits before the deferred save writes it, and a lost charge or grant
    // before it is sent again.
    static constexpr float kSaveDelay = DeferredSave::kDelay;

    Ref<FloatingText> floatingText;  // scene-set
    Ref<RandomBox> randomBox;        // scene-set
    Ref<IAPManager> iAPManager;      // scene-set
    // A scene change is under way. The game's design calls it isLoading, like the scene
    // loader's count of reads to come, which means something else.
    bool sceneChanging = false;
    std::string userId;
    std::string userName;
    std::string entityId;
    std::string entityType;
    int gold = 0;
    int crystal = 0;
    int stage = 0;                                // stage index of the battle about to start
    std::vector<SpriteRef> UnitPortrait;          // scene-set, unit number n at n - 1
    std::vector<Template> UnitList;               // scene-set, names end in the 3-digit unit number
    HeroDictionaryMap HeroDictionary;             // key: unit number in decimal
    std::map<std::string, UnitStatRow> UnitStat;  // key: unit number in decimal
    KeyValuePair StageProgress;
    std::vector<StageEnemyTable> StageInfo;  // stage i at element i
    std::vector<std::string> UnitName;       // unit number n at n - 1
    Formation selectedUnit{};
    int saveGoldCount = 0;
    int saveDataCount = 0;
    int maxStage = 0;  // scene-set

    // The run's way to the backend; empty until set (then kept for the whole run).
    std::unique_ptr<backend::Client> backend;

    // Stores the identity a successful login answered with.
    void SetSignedIn(const backend::LoginAnswer& answer);

    // Shows a short message over the current screen and logs it.
    void MakeFloatingText(const std::string& msg);

    // --- Loads, on the entry into the lobby after login. The scene loader starts them through
    // EnterLobby, which marks the four reads as this entry's and calls the three loads.
    void EnterLobby();
    // Reads "PlayerData" and "StageProgress"; a player without them gets the new player's data.
    void LoadData();
    // Reads the statistic "Gold" and the balance of "GD". Outside a lobby entry (the refresh
    // after a store purchase) gold pending a save is kept: memory is the working copy.
    void LoadGold();
    // Reads the balance tables from the title data.
    void LoadStat();
    // Sends again, in the lobby entry under way, only the reads that have not succeeded.
    void RetryLoads();
    // Takes the three balance tables from title data; false (tables unchanged) with a message
    // when one is missing or unreadable.
    bool ApplyTitleData(const std::map<std::string, std::string>& data, std::string& error);

    // --- Saves (deferred_save.h tells the whole way). At most one save of each kind is on its
    // way; asked for meanwhile, it follows as soon as the answer is in.
    void SaveData();
    void SaveGold();
    // Whether a change is not yet confirmed written, a save is on its way, or a charge or a
    // reward is unanswered.
    bool HasPendingSaves() const;
    // Sends every pending save now (quitting).
    void SaveNow();
    bool dataSaveOnItsWay() const { return dataSave_.onItsWay(); }
    bool goldSaveOnItsWay() const { return goldSave_.onItsWay(); }

    // Logs a backend error's code by its name.
    void ErrorText(const backend::Error& error);

    // Reads the crystal balance again. Run after every charge or grant settles; a balance read
    // before one settled, or while one is not answered for good, is not taken (it is older
    // than memory).
    void ReloadCrystals();

    // --- Lobby operations.
    // Pays `crystal` crystals (checked against the backend's balance) for `gold` gold.
    void BuyGold(int crystal, int gold);
    // Subtracts price crystals under a request id of the purchase's own and, once the backend
    // confirms, lowers crystal and gives what it buys. An answer that may have been lost is
    // asked for again with the same id every kSaveDelay seconds, for as long as the backend
    // cannot be reached, so a purchase is charged and delivered once however many tries it
    // takes; the player is told of the first failure only.
    void PayCrystals(int price, const ChargeFor& buys);
    // Checks the stage and the formation (3 or more units) and loads the battle.
    void StartButton(int stage);
    // Level-up for gold, and upgrade (at level 10, for spare copies). The callback gets the
    // unit number, only on success.
    void UnitLevelUp(int unitNum, const std::function<void(int)>& callback);
    void UnitUpgrade(int unitNum, const std::function<void(int)>& callback);
    // Gold for the level-up of a unit of tier t at level L (single precision, ties to even).
    static int LevelUpPrice(int tier, int level);
    // Spare copies an upgrade from tier t uses: 2 ^ (t + 1).
    static int UpgradeCopies(int tier);

    // --- Random box and store (defined with RandomBox and IAPManager).
    // No table: buys a box for 100 crystals. A stage table: the clear's reward drawn from it.
    void OpenRandomBox();
    void OpenRandomBox(const StageEnemyTable& stageTable);
    void BuyCrystal(const std::string& itemID);
    // Grants the catalog item productID (price 0 in "GD") and adds crystal on success. A grant
    // the backend could not be reached for stays due and is sent again every kSaveDelay
    // seconds (and before quitting) until the backend answers.
    void AddReward(const std::string& productID, int crystal);
    bool rewardOnItsWay() const;
    // Some crystal charge or grant is sent and not yet answered.
    bool paymentOnItsWay() const { return payments_.onItsWay(); }
    // Keeps unfinished crystal charges in this file of the data folder, for the next start
    // (pending_payments.h).
    void KeepChargesIn(const std::string& path);
    // Where changes the backend did not confirm before a quit wait for the next start
    // (unsaved_changes.h); KeepUnsaved writes them there, true when there were any.
    void KeepUnsavedIn(const std::string& path) { unsavedPath_ = path; }
    bool KeepUnsaved();

    // The data of a player who has no stored "PlayerData": units 1, 3, 4 and 6 at [0, 1, 0],
    // slots 0, 1, 3 and 4 of the formation preferences, and one more pending save.
    void SetNewPlayerData();
    // The stage progress of a player who has no stored "StageProgress": ("0", "0").
    void SetNewStageProgress();

    // Local preference key of a formation slot: "Selected0" .. "Selected7".
    static std::string SelectedKey(int slot);

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    using Read = LobbyEntryReads::Read;
    void SendRead(Read read);
    // Counts a read's success down on the loader, once per lobby entry.
    void ReadSucceeded(Read read);
    // Tells the loading screen a lobby-entry read failed.
    void ReadFailed(Read read, const backend::Error& error);

    // The deferred saves' writers: the stored objects and the gold statistic.
    bool WriteData(std::function<void(bool)> answered);
    bool WriteGold(std::function<void(bool)> answered);
    // Sends the charge or grant kept under requestId, unless it is on its way.
    void SendCharge(const std::string& requestId);
    void SendReward(const std::string& requestId);
    void RetryRewards();
    // Once the lobby entry has read everything: the last run's kept changes, when the backend's
    // copy is still the one they were made on.
    void TakeKept();
    // Gives what a confirmed charge paid for.
    void Deliver(const ChargeFor& buys);
    // A charge or grant answered for good: forgotten, and the balance read again.
    void PaymentSettled(const std::string& requestId);
    void TakeCrystalBalance(const backend::GetInventoryAnswer& answer, int movesWhenAsked);
    int crystalMoves_ = 0;  // charges and grants added or settled so far

    float rewardTimer_ = 0;
    float saveGoldTimer = 0;
    float saveDataTimer = 0;
    DeferredSave dataSave_{saveDataCount, saveDataTimer,
                           [this](auto answered) { return WriteData(std::move(answered)); }};
    DeferredSave goldSave_{saveGoldCount, saveGoldTimer,
                           [this](auto answered) { return WriteGold(std::move(answered)); }};
    PendingPayments payments_;
    LobbyEntryReads reads_;
    // The backend's copy as last read or confirmed ("" for an object it did not have).
    std::string basePlayerData_, baseStageProgress_;
    int baseGold_ = 0;
    std::string unsavedPath_;
    std::optional<UnsavedChanges> kept_;  // of this account, read at the lobby entry
};

}  // namespace pk::game
