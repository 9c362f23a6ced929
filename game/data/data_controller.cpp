#include "game/data/data_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "backend/client/client.h"
#include "common/secure_random.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "game/data/data_json.h"
#include "game/data/desktop_store.h"
#include "game/data/gold_limit.h"
#include "game/data/random_box.h"
#include "game/data/refusal_text.h"
#include "game/shell/floating_text.h"
#include "game/shell/scene_loader.h"

namespace pk::game {

Ref<DataController> DataController::Instance;

namespace {

// These names serve both the reads and the writes. Changing one makes existing data look absent,
// and an absent object is treated as a new player's, so stored progress would be replaced by the
// starting set.
constexpr const char* kPlayerDataName = "PlayerData";
constexpr const char* kStageProgressName = "StageProgress";
constexpr const char* kGoldName = "Gold";
constexpr const char* kCrystalCode = "GD";

}  // namespace

DataController::DataController() = default;
DataController::~DataController() = default;

void DataController::Awake() {
    if (!Instance) {
        Instance = this;
        engine().DontDestroyOnLoad(gameObject());
        SceneLoader::startLobbyReads = [] {
            if (DataController* d = Instance.get()) d->EnterLobby();
        };
        SceneLoader::retryLobbyReads = [] {
            if (DataController* d = Instance.get()) d->RetryLoads();
        };
        SceneLoader::changingFlag = &sceneChanging;
    } else {
        engine().Destroy(gameObject());
    }
    engine().time.targetFrameRate = 60;
    log::Info("안녕하세요");
}

void DataController::OnDestroy() {
    // A duplicate destroyed by Awake also ends up here. Without this test it would clear the hooks
    // that belong to the surviving controller.
    if (Instance.get() != this) return;
    Instance.reset();
    SceneLoader::startLobbyReads = nullptr;
    SceneLoader::retryLobbyReads = nullptr;
    SceneLoader::changingFlag = nullptr;
}

void DataController::SetSignedIn(const backend::LoginAnswer& answer) {
    userId = answer.accountId;
    entityId = answer.entity.id;
    entityType = answer.entity.type;
    userName = answer.displayName.value_or("");
    payments_.SetAccount(userId);
}

void DataController::KeepChargesIn(const std::string& path) {
    payments_.KeepChargesIn(path);
}

// The message is logged even when no floating text object is attached, so a refusal still leaves a
// trace.
void DataController::MakeFloatingText(const std::string& msg) {
    if (floatingText) floatingText->MakeFloatingText(msg);
    log::Info(msg);
}

std::string DataController::SelectedKey(int slot) {
    return "Selected" + std::to_string(slot);
}

// Gives a player without stored data the starting units. The formation goes to local preferences,
// while the units go to HeroDictionary as tier 0, level 1, no spare copies. Raising saveDataCount
// makes Update write them to the backend.
void DataController::SetNewPlayerData() {
    for (int i = 0; i < 4; ++i)
        engine().prefs.SetInt(SelectedKey(kNewPlayerSlots[i]), kNewPlayerUnits[i]);
    HeroDictionary.clear();
    for (int unit : kNewPlayerUnits)
        HeroDictionary[std::to_string(unit)] = HeroRecord{0, 1, 0};
    ++saveDataCount;
}

// Raises the same counter as the unit data, since both objects travel in one request. A brand-new
// player ends with a count of 2 that a single save clears.
void DataController::SetNewStageProgress() {
    StageProgress = {"0", "0"};
    ++saveDataCount;
}

void DataController::ErrorText(const backend::Error& error) {
    log::Error(error.name.empty() ? backend::ErrorName(error.code) : error.name);
}

// --- Loads

void DataController::EnterLobby() {
    reads_.Begin();
    kept_.reset();
    if (!unsavedPath_.empty()) {
        kept_ = ReadUnsavedChanges(unsavedPath_);
        if (kept_ && kept_->account != userId) kept_.reset();  // another account's: left alone
    }
    LoadData();
    LoadGold();
    LoadStat();
}

void DataController::LoadData() {
    SendRead(LobbyEntryReads::kObjects);
}

void DataController::LoadGold() {
    SendRead(LobbyEntryReads::kGold);
    SendRead(LobbyEntryReads::kCrystal);
}

void DataController::LoadStat() {
    SendRead(LobbyEntryReads::kTitle);
}

void DataController::RetryLoads() {
    for (Read read : reads_.Missing())
        SendRead(read);
}

void DataController::SendRead(Read read) {
    // An answer belongs to the lobby entry it was sent in (0: none); answers of an older entry
    // change nothing. A read is counted once per entry: a second answer (a retry after a
    // time-out, or a store purchase's reload meanwhile) may refresh gold and crystals, but it
    // never counts again nor sets up a new player twice.
    int entry = reads_.entryOfNewRead();
    Ref<DataController> self(this);
    auto fresh = [self, entry]() -> DataController* {
        DataController* d = self.get();
        return d && d->reads_.Current(entry) ? d : nullptr;
    };
    auto counted = [entry, read](DataController* d) { return d->reads_.Counted(entry, read); };
    auto failed = [fresh, counted, entry, read](const backend::Error& error) {
        if (DataController* d = fresh()) {
            d->ErrorText(error);
            if (entry != 0 && !counted(d)) d->ReadFailed(read, error);
        }
    };
    auto succeeded = [fresh, counted, entry, read] {
        if (DataController* d = fresh(); d && entry != 0 && !counted(d)) d->ReadSucceeded(read);
    };
    if (!backend) {
        failed(backend::Error::Make(backend::ErrorCode::ServiceUnavailable, "no backend client"));
        return;
    }

    switch (read) {
        case LobbyEntryReads::kObjects:
            backend->GetObjects(
                *this, {{entityId, entityType}},
                [fresh, counted, failed, succeeded](const backend::GetObjectsAnswer& answer) {
                    DataController* d = fresh();
                    if (!d || counted(d)) return;
                    // Stored data that cannot be read is a failed read, never a new player:
                    // the next save would overwrite what the player owns.
                    HeroDictionaryMap heroes;
                    KeyValuePair progress;
                    std::string error;
                    auto player = answer.objects.find(kPlayerDataName);
                    auto stages = answer.objects.find(kStageProgressName);
                    bool readable = (player == answer.objects.end() ||
                                     PlayerDataFromJson(player->second.dump(), heroes, error)) &&
                                    (stages == answer.objects.end() ||
                                     StageProgressFromJson(stages->second.dump(), progress, error));
                    if (!readable) {
                        failed(backend::Error::Make(backend::ErrorCode::BadAnswer,
                                                    "stored player data: " + error));
                        return;
                    }
                    d->basePlayerData_ =
                        player == answer.objects.end() ? "" : player->second.dump();
                    d->baseStageProgress_ =
                        stages == answer.objects.end() ? "" : stages->second.dump();
                    if (player != answer.objects.end())
                        d->HeroDictionary = std::move(heroes);
                    else
                        d->SetNewPlayerData();
                    if (stages != answer.objects.end())
                        d->StageProgress = std::move(progress);
                    else
                        d->SetNewStageProgress();
                    succeeded();
                    log::Info("Data Done");
                },
                failed);
            break;
        case LobbyEntryReads::kGold:
            backend->GetStatistics(
                *this, {{kGoldName}},
                [fresh, succeeded, entry](const backend::GetStatisticsAnswer& answer) {
                    DataController* d = fresh();
                    if (!d) return;
                    int value = answer.statistics.empty() ? 0 : answer.statistics.front().value;
                    d->baseGold_ = value;
                    // Outside a lobby entry memory is the working copy: gold still to be saved
                    // is not replaced by the older value on the backend.
                    if (entry != 0 || !d->goldSave_.unsaved()) d->gold = value;
                    succeeded();
                    log::Info("Gold Done");
                },
                failed);
            break;
        case LobbyEntryReads::kCrystal:
            backend->GetInventory(
                *this, {},
                [fresh, succeeded,
                 moves = crystalMoves_](const backend::GetInventoryAnswer& answer) {
                    DataController* d = fresh();
                    if (!d) return;
                    d->TakeCrystalBalance(answer, moves);
                    succeeded();
                    log::Info("Crystal Done");
                },
                failed);
            break;
        case LobbyEntryReads::kTitle:
            backend->GetTitleData(
                *this, {},
                [fresh, counted, failed, succeeded](const backend::GetTitleDataAnswer& answer) {
                    DataController* d = fresh();
                    if (!d || counted(d)) return;
                    std::string error;
                    if (!d->ApplyTitleData(answer.data, error)) {
                        failed(backend::Error::Make(backend::ErrorCode::BadAnswer, error));
                        return;
                    }
                    succeeded();
                },
                failed);
            break;
        case LobbyEntryReads::kCount:
            break;
    }
}

// Accepts the balance tables all together or not at all. They are parsed into a local and moved
// over only when all three succeed, so a bad answer leaves the tables in use unchanged and error
// names the problem.
bool DataController::ApplyTitleData(const std::map<std::string, std::string>& data,
                                    std::string& error) {
    if (!data.count(kUnitStatKey) || !data.count(kStageInfoKey) || !data.count(kUnitNameKey)) {
        log::Error("status is null");
        error = "the title data lacks a balance table";
        return false;
    }
    TitleData title;
    if (!UnitStatFromJson(data.at(kUnitStatKey), title.unitStat, error) ||
        !StageInfoFromJson(data.at(kStageInfoKey), title.stageInfo, error) ||
        !UnitNameFromJson(data.at(kUnitNameKey), title.unitName, error)) {
        error = "title data: " + error;
        return false;
    }
    UnitStat = std::move(title.unitStat);
    StageInfo = std::move(title.stageInfo);
    UnitName = std::move(title.unitName);
    return true;
}

void DataController::ReadSucceeded(Read read) {
    reads_.Succeeded(read);
    if (SceneLoader* loader = SceneLoader::Instance(); loader && loader->readsToCome > 0)
        --loader->readsToCome;
    // The player's data is in: what the last run kept is taken (or lost to another device's),
    // and a charge an earlier run left unfinished is sent again now, what it buys added to what
    // was read.
    if (reads_.entryOfNewRead() == 0 && kept_) {
        TakeKept();
        kept_.reset();
        ForgetUnsavedChanges(unsavedPath_);
    }
    if (reads_.entryOfNewRead() == 0)
        for (const std::string& requestId : payments_.TakeStoredCharges()) {
            if (PendingCharge* c = payments_.charge(requestId)) c->tries = 1;  // said before
            SendCharge(requestId);
        }
}

// Leaves readDone_ and the loader's count as they are, so loading stays held and RetryLoads will
// pick this read up again.
void DataController::ReadFailed(Read, const backend::Error& error) {
    log::Error("lobby entry read failed: " + error.Report());
    if (SceneLoader* loader = SceneLoader::Instance()) loader->ShowReadFailure();
}

// --- Saves

void DataController::SaveData() {
    dataSave_.Save();
}

void DataController::SaveGold() {
    goldSave_.Save();
}

bool DataController::WriteData(std::function<void(bool)> answered) {
    if (!backend) {
        log::Error("Save Data: no backend client");
        return false;
    }
    backend::SetObjectsRequest request;
    request.entity = {entityId, entityType};
    request.objects.push_back(
        {kPlayerDataName, backend::Json::parse(PlayerDataToJson(HeroDictionary))});
    request.objects.push_back(
        {kStageProgressName, backend::Json::parse(StageProgressToJson(StageProgress))});
    std::string player = request.objects[0].data.dump(), stages = request.objects[1].data.dump();
    backend->SetObjects(
        *this, request,
        [this, answered, player, stages](const backend::SetObjectsAnswer&) {
            basePlayerData_ = player;
            baseStageProgress_ = stages;
            log::Info("Save Data");
            answered(true);
        },
        [this, answered](const backend::Error& error) {
            ErrorText(error);
            answered(false);
        });
    return true;
}

bool DataController::WriteGold(std::function<void(bool)> answered) {
    if (!backend) {
        log::Error("Gold Error: no backend client");
        return false;
    }
    int sent = gold;
    backend->UpdateStatistics(
        *this, {{{kGoldName, gold}}},
        [this, answered, sent](const backend::UpdateStatisticsAnswer&) {
            baseGold_ = sent;
            log::Info("Save Gold");
            answered(true);
        },
        [answered](const backend::Error&) {
            log::Info("Gold Error");
            answered(false);
        });
    return true;
}

void DataController::Update() {
    // Unscaled: a paused or sped-up battle does not hold a save back or hurry it.
    dataSave_.Frame(engine().time.unscaledDeltaTime);
    goldSave_.Frame(engine().time.unscaledDeltaTime);
    RetryRewards();
}

bool DataController::HasPendingSaves() const {
    return dataSave_.unsaved() || goldSave_.unsaved() || !payments_.empty();
}

void DataController::SaveNow() {
    dataSave_.SendCounted();
    goldSave_.SendCounted();
    for (const PendingGrant& g : std::vector<PendingGrant>(payments_.grants()))
        if (!g.onItsWay) SendReward(g.requestId);
    for (const PendingCharge& c : std::vector<PendingCharge>(payments_.charges()))
        if (!c.onItsWay) SendCharge(c.requestId);
}

// --- Changes kept over a quit

namespace {

// The same JSON, whatever its spacing.
std::string Normal(const std::string& text) {
    if (text.empty()) return text;
    backend::Json json = backend::Json::parse(text, nullptr, false);
    return json.is_discarded() ? text : json.dump();
}

}  // namespace

bool DataController::KeepUnsaved() {
    if (unsavedPath_.empty() || userId.empty()) return false;
    UnsavedChanges c;
    c.account = userId;
    if (dataSave_.unsaved()) {
        c.playerData = PlayerDataToJson(HeroDictionary);
        c.stageProgress = StageProgressToJson(StageProgress);
    }
    if (goldSave_.unsaved()) c.gold = gold;
    if (!c.playerData && !c.gold) return false;
    c.basePlayerData = basePlayerData_;
    c.baseStageProgress = baseStageProgress_;
    c.baseGold = baseGold_;
    std::string problem;
    if (!WriteUnsavedChanges(unsavedPath_, c, problem)) {
        log::Error("unsaved changes: " + unsavedPath_ + " " + problem);
        return false;
    }
    log::Info("unsaved changes kept for the next start: " + unsavedPath_);
    return true;
}

void DataController::TakeKept() {
    const UnsavedChanges& kept = *kept_;
    std::string player = Normal(basePlayerData_), stages = Normal(baseStageProgress_);
    // Each kind: already on the backend (it had landed after all), still the copy the change
    // was made on (taken and sent), or another device's (which wins, with the rest of it).
    bool dataLanded = kept.playerData && player == Normal(*kept.playerData) &&
                      stages == Normal(*kept.stageProgress);
    bool dataAsBefore =
        player == Normal(kept.basePlayerData) && stages == Normal(kept.baseStageProgress);
    bool goldLanded = kept.gold && baseGold_ == *kept.gold;
    bool goldAsBefore = baseGold_ == kept.baseGold;
    bool otherDevice = (kept.playerData && !dataLanded && !dataAsBefore) ||
                       (kept.gold && !goldLanded && !goldAsBefore);
    if (otherDevice) {
        MakeFloatingText(kOtherDeviceText);
        return;
    }
    bool sent = false;
    if (kept.playerData && !dataLanded) {
        HeroDictionaryMap heroes;
        KeyValuePair progress;
        std::string error;
        if (PlayerDataFromJson(*kept.playerData, heroes, error) &&
            StageProgressFromJson(*kept.stageProgress, progress, error)) {
            HeroDictionary = std::move(heroes);
            StageProgress = std::move(progress);
            ++saveDataCount;
            SaveData();
            sent = true;
        } else {
            log::Error("unsaved changes: " + error);
        }
    }
    if (kept.gold && !goldLanded) {
        gold = *kept.gold;
        ++saveGoldCount;
        SaveGold();
        sent = true;
    }
    if (sent) MakeFloatingText(kUnsavedSentText);
}

// --- Lobby operations

void DataController::BuyGold(int crystal, int gold) {
    if (this->crystal < crystal) {
        MakeFloatingText(kNotEnoughCrystalsText);
        return;
    }
    // Refused before anything is charged: the crystals would buy gold that cannot be kept.
    if (!GoldFits(this->gold, gold)) {
        MakeFloatingText(kGoldFullText);
        return;
    }
    if (!backend) {
        MakeFloatingText(kErrorOccurredText);
        return;
    }
    int price = crystal, bought = gold;
    Ref<DataController> self(this);
    auto error = [self](const backend::Error& e) {
        if (DataController* d = self.get()) {
            d->ErrorText(e);
            d->MakeFloatingText(kErrorOccurredText);
        }
    };
    backend->GetInventory(
        *this, {},
        [self, price, bought, error](const backend::GetInventoryAnswer& answer) {
            DataController* d = self.get();
            if (!d) return;
            auto it = answer.currencies.find(kCrystalCode);
            d->crystal = it == answer.currencies.end() ? 0 : int(it->second);
            if (it == answer.currencies.end() || it->second < price) {
                d->MakeFloatingText(kNotEnoughCrystalsText);
                return;
            }
            d->PayCrystals(price, {ChargeFor::Kind::Gold, bought});
        },
        error);
}

void DataController::PayCrystals(int price, const ChargeFor& buys) {
    if (!backend) return;
    ++crystalMoves_;
    SendCharge(payments_.AddCharge(price, buys).requestId);
}

void DataController::PaymentSettled(const std::string& requestId) {
    payments_.Settle(requestId);
    ++crystalMoves_;
    ReloadCrystals();
}

void DataController::TakeCrystalBalance(const backend::GetInventoryAnswer& answer,
                                        int movesWhenAsked) {
    // Read before a charge or grant that has settled since, or while one is not yet answered
    // for good: the balance read is older than memory, and the read after the last one settles
    // brings the truth.
    if (!payments_.empty() || movesWhenAsked != crystalMoves_) return;
    auto it = answer.currencies.find(kCrystalCode);
    crystal = it == answer.currencies.end() ? 0 : int(it->second);
}

void DataController::ReloadCrystals() {
    if (!backend) return;
    backend->GetInventory(
        *this, {},
        [this, moves = crystalMoves_](const backend::GetInventoryAnswer& answer) {
            TakeCrystalBalance(answer, moves);
        },
        [this](const backend::Error& error) { ErrorText(error); });
}

void DataController::SendCharge(const std::string& requestId) {
    PendingCharge* charge = payments_.charge(requestId);
    if (!charge || charge->onItsWay || !backend) return;
    charge->onItsWay = true;
    bool told = charge->tries++ > 0;
    backend->SubtractCurrency(
        *this, {kCrystalCode, charge->price, requestId},
        [this, requestId](const backend::SubtractCurrencyAnswer&) {
            PendingCharge* paid = payments_.charge(requestId);
            if (!paid) return;
            int price = paid->price;
            ChargeFor buys = paid->buys;
            crystal -= price;
            PaymentSettled(requestId);
            Deliver(buys);
        },
        [this, requestId, told](const backend::Error& e) {
            PendingCharge* failed = payments_.charge(requestId);
            if (!failed) return;
            failed->onItsWay = false;
            ErrorText(e);
            if (!told) MakeFloatingText(kErrorOccurredText);
            if (!backend::OutcomeUnknown(e.code)) {
                PaymentSettled(requestId);
                return;
            }
            Invoke("PayCrystals", kSaveDelay, [this, requestId] { SendCharge(requestId); });
        });
}

void DataController::Deliver(const ChargeFor& buys) {
    switch (buys.kind) {
        case ChargeFor::Kind::Gold:
            gold = GoldPlus(gold, buys.gold);
            SaveGold();
            break;
        case ChargeFor::Kind::RandomBox:
            if (randomBox)
                randomBox->openRandomBox(engine().scenes.activeSceneName() == buys.scene);
            // At once, as gold bought is: the charge is settled, so a unit held only in memory
            // for the deferred save would be lost to a killed process or tab with its crystals
            // spent.
            SaveData();
            break;
    }
}

void DataController::StartButton(int stage) {
    this->stage = stage;
    // StageInfo comes from the title data, so until that has loaded every stage is refused here.
    if (stage < 0 || stage >= int(StageInfo.size())) {
        MakeFloatingText("잘못된 접근입니다.");
        return;
    }
    log::Info(fmt::format("Select Stage : {0}", stage));
    // A row whose first value is 0 is an empty slot. At least three filled slots are needed to
    // start.
    int units = int(std::count_if(selectedUnit.begin(), selectedUnit.end(),
                                  [](const FormationRow& row) { return row[0] != 0; }));
    if (units < 3) {
        MakeFloatingText("3개 이상의 유닛을 장착하세요");
        return;
    }
    if (SceneLoader* loader = SceneLoader::Instance()) loader->LoadScene("InGame", false);
}

int DataController::LevelUpPrice(int tier, int level) {
    float exponent = float(level + 10 * tier) / 2.5f;
    return RoundToInt(500.0f * std::pow(1.35f, exponent));
}

// Doubles with each tier: 2 copies at tier 0, 4 at tier 1, up to 32 at tier 4, the last tier
// UnitUpgrade accepts.
int DataController::UpgradeCopies(int tier) {
    return 1 << (tier + 1);
}

// A record holds tier, level and spare copies in that order. A unit the player does not own is
// ignored silently, and level 10 is the cap. Gold equal to the price is enough: 911 gold takes a
// tier 0 unit from level 5 to 6 and leaves 0.
void DataController::UnitLevelUp(int unitNum, const std::function<void(int)>& callback) {
    auto it = HeroDictionary.find(std::to_string(unitNum));
    if (it == HeroDictionary.end()) return;
    HeroRecord record = it->second;
    if (record[1] >= 10) {
        MakeFloatingText("최대 레벨입니다");
        return;
    }
    int price = LevelUpPrice(record[0], record[1]);
    if (gold - price < 0) {
        MakeFloatingText("골드가 부족합니다");
        return;
    }
    gold -= price;
    record[1] += 1;
    it->second = record;
    // Called after gold and the record are stored, so the callback reads the new values. Both
    // counters rise below because gold and units are saved by separate requests.
    if (callback) callback(unitNum);
    ++saveGoldCount;
    ++saveDataCount;
}

// Trades spare copies for a tier; no gold is involved, so only the unit data becomes pending. The
// unit must be at level 10 and below tier 5. For example, {0, 10, 3} spends 2 copies and becomes
// {1, 1, 1}.
void DataController::UnitUpgrade(int unitNum, const std::function<void(int)>& callback) {
    auto it = HeroDictionary.find(std::to_string(unitNum));
    if (it == HeroDictionary.end()) return;
    HeroRecord record = it->second;
    if (record[0] >= 5) {
        MakeFloatingText("최대 단계입니다");
        return;
    }
    if (record[1] != 10) {
        MakeFloatingText("레벨이 부족합니다");
        return;
    }
    // Must be worked out before record[0] is raised, since the cost depends on the tier being
    // left.
    int copies = UpgradeCopies(record[0]);
    if (record[2] < copies) {
        MakeFloatingText("보유 유닛이 부족합니다");
        return;
    }
    record[2] -= copies;
    record[0] += 1;
    record[1] = 1;
    it->second = record;
    if (callback) callback(unitNum);
    ++saveDataCount;
}

}  // namespace pk::game
