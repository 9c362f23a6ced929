// The entry into the lobby after login: the loading screen waits for the four reads of the
// player's data, shows a retry when one fails or stays unanswered, and never mistakes a failed
// read for a new player.
#include <gtest/gtest.h>

#include "backend/store/store.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/scenes/shell_objects.h"
#include "game/shell/scene_loader.h"
#include "tests/data/data_fixture.h"

namespace pk::game::test {
namespace {

using namespace std::chrono_literals;

// What the data controller held when the lobby scene activated.
struct AtActivation {
    bool seen = false;
    size_t heroes = 0;
    size_t stages = 0;
    // A value other than 0, so the check for a finished count cannot pass unless the scene handler
    // really ran.
    int counter = -99;
};

class LobbyEntryTest : public DataTest {
  protected:
    void SetUp() override {
        DataTest::SetUp();
        Scenes();
    }
    // The lobby's own screens are not these tests' concern: an empty scene stands in.
    void Scenes() {
        RegisterLoadingUi();
        engine_->scenes.Register("Lobby", [](Engine& e) { e.CreateObject("Lobby marker"); });
        engine_->scenes.Register("Other", [](Engine& e) { e.CreateObject("Other marker"); });
        engine_->scenes.SubscribeSceneLoaded([this](const std::string& name) {
            if (name != "Lobby") return;
            seen_.seen = true;
            seen_.heroes = data_->HeroDictionary.size();
            seen_.stages = data_->StageInfo.size();
            seen_.counter = loader().readsToCome;
        });
    }
    SceneLoader& loader() { return *SceneLoader::Instance(); }
    bool InLobby() { return engine_->scenes.activeSceneName() == "Lobby" && !loader().changing(); }
    void Enter() { loader().LoadScene("Lobby", true); }
    bool FailureShown() {
        GameObject* panel = loader().failurePanel.get();
        return loader().readFailureShown() && panel && panel->activeSelf() &&
               loader().failureText->text == SceneLoader::kReadFailureMessage;
    }
    void RemoveTitleData() {
        auto store = backend::OpenStore("sqlite:" + databasePath(), 1);
        saved_ = store->GetTitleData();
        store->SetTitleData({}, true);
    }
    void RestoreTitleData() {
        auto store = backend::OpenStore("sqlite:" + databasePath(), 1);
        store->SetTitleData(saved_, true);
    }

    AtActivation seen_;
    std::map<std::string, std::string> saved_;
};
PK_DATA_SUITE(LobbyEntryTest);

TEST_P(LobbyEntryTest, ANewPlayersFirstEntry) {
    ASSERT_TRUE(SignIn("entry-new"));
    Enter();
    ASSERT_TRUE(StepUntil([&] { return InLobby(); }));
    ASSERT_TRUE(seen_.seen);
    EXPECT_EQ(seen_.heroes, 4u) << "the units arrived before the lobby showed";
    EXPECT_GT(seen_.stages, 0u);
    EXPECT_EQ(seen_.counter, 0);
    EXPECT_EQ(data_->HeroDictionary.begin()->first, "1");
    EXPECT_EQ(data_->StageProgress, (KeyValuePair{"0", "0"}));
    EXPECT_EQ(data_->gold, 0);
    EXPECT_EQ(data_->crystal, StoredCrystals());
    EXPECT_EQ(data_->UnitName.size(), data_->UnitStat.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(engine_->prefs.GetInt(DataController::SelectedKey(kNewPlayerSlots[i])),
                  kNewPlayerUnits[i]);
    EXPECT_EQ(data_->saveDataCount, 2);
    // One line for each answer: a second one would mean that a read was sent or counted twice.
    for (const char* line : {"Data Done", "Gold Done", "Crystal Done"})
        EXPECT_EQ(log_.Count(line), 1) << line;
    // The first deferred save writes the new player's data.
    ASSERT_TRUE(StepUntil([&] { return log_.Count("Save Data") == 1; }));
    EXPECT_EQ(StoredObjects().size(), 2u);
}

TEST_P(LobbyEntryTest, AReturningPlayerFindsEverythingAsItWas) {
    ASSERT_TRUE(SignIn("entry-returning"));
    // "12" goes before "1", so a reload that sorted the units would be noticed.
    data_->HeroDictionary = {{"12", {2, 5, 3}}, {"1", {0, 10, 1}}};
    data_->StageProgress = {"3", "125.7"};
    data_->gold = 4321;
    data_->SaveData();
    data_->SaveGold();
    // Restart replaces the controller, so the saves must have been answered before it.
    ASSERT_TRUE(StepUntil([&] { return !data_->HasPendingSaves(); }));
    GrantCrystals(300);

    Restart();
    Scenes();
    ASSERT_TRUE(SignIn("entry-returning"));
    Enter();
    ASSERT_TRUE(StepUntil([&] { return InLobby(); }));
    std::vector<std::string> order;
    for (const auto& [key, record] : data_->HeroDictionary)
        order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"12", "1"})) << "the order units were first owned";
    EXPECT_EQ(data_->HeroDictionary["12"], (HeroRecord{2, 5, 3}));
    EXPECT_EQ(data_->StageProgress, (KeyValuePair{"3", "125.7"}));
    EXPECT_EQ(data_->gold, 4321);
    EXPECT_EQ(data_->crystal, 300);
    EXPECT_EQ(data_->saveDataCount, 0) << "no new-player set-up";
    EXPECT_EQ(engine_->prefs.GetInt("Selected0"), 0);
}

TEST_P(LobbyEntryTest, AFailedReadShowsTheMessageAndTheRetrySendsOnlyWhatFailed) {
    ASSERT_TRUE(SignIn("entry-partial"));
    RemoveTitleData();
    Enter();
    ASSERT_TRUE(StepUntil([&] { return FailureShown() && loader().readsToCome == 1; }));
    EXPECT_TRUE(log_.Contains("status is null"));
    StepFor(3);
    EXPECT_NE(engine_->scenes.activeSceneName(), "Lobby");

    RestoreTitleData();
    loader().RetryReads();
    EXPECT_FALSE(FailureShown());
    ASSERT_TRUE(StepUntil([&] { return InLobby(); }));
    for (const char* line : {"Data Done", "Gold Done", "Crystal Done"})
        EXPECT_EQ(log_.Count(line), 1) << line << ": only the failed read was sent again";
    EXPECT_EQ(data_->saveDataCount, 2) << "the new player was set up once";
    EXPECT_FALSE(data_->StageInfo.empty());
}

TEST_P(LobbyEntryTest, AStorePurchasesReloadDuringTheEntryRefreshesCrystalsAndCountsNothing) {
    ASSERT_TRUE(SignIn("entry-purchase"));
    RemoveTitleData();
    Enter();
    ASSERT_TRUE(StepUntil([&] { return FailureShown() && loader().readsToCome == 1; }));
    // A purchase left pending last time is validated once the store is ready, and reloads.
    GrantCrystals(70);
    data_->LoadGold();
    ASSERT_TRUE(StepUntil([&] { return log_.Count("Crystal Done") == 2; }));
    EXPECT_EQ(data_->crystal, 70);
    EXPECT_EQ(loader().readsToCome, 1) << "the reload is not one of the entry's reads";
    RestoreTitleData();
    loader().RetryReads();
    ASSERT_TRUE(StepUntil([&] { return InLobby(); }));
    EXPECT_EQ(data_->crystal, 70);
    EXPECT_EQ(loader().readsToCome, 0);
}

TEST_P(LobbyEntryTest, ABackendThatIsDownNeverFallsIntoTheNewPlayerSetUp) {
    ASSERT_TRUE(SignIn("entry-down"));
    int port = 0;
    if (onServer()) {
        port = server_->port();
        server_->Kill();
    } else {
        // The stored objects cannot be read: the player's data is damaged.
        auto store = backend::OpenStore("sqlite:" + databasePath(), 1);
        store->SetObjects(data_->entityId, {{"PlayerData", "[1,2]"}}, 16, 0);
    }
    Enter();
    ASSERT_TRUE(StepUntil([&] { return FailureShown(); }));
    StepFor(2);
    EXPECT_TRUE(data_->HeroDictionary.empty());
    EXPECT_EQ(data_->saveDataCount, 0);
    EXPECT_EQ(engine_->prefs.GetInt("Selected0"), 0);
    StepFor(6);
    EXPECT_FALSE(log_.Contains("Save Data"));
    if (!onServer()) return;

    server_ = std::make_unique<ServerProcess>(databasePath(), port);
    ASSERT_TRUE(server_->running());
    loader().RetryReads();
    ASSERT_TRUE(StepUntil([&] { return InLobby(); }));
    EXPECT_EQ(data_->HeroDictionary.size(), 4u);
}

TEST_P(LobbyEntryTest, WithoutABackendClientTheScreenSaysSoAtOnce) {
    ASSERT_TRUE(SignIn("entry-no-client"));
    data_->backend.reset();
    Enter();
    StepFor(1.3f);
    EXPECT_TRUE(FailureShown());
    EXPECT_EQ(loader().readsToCome, SceneLoader::kStartReads);
}

TEST_P(LobbyEntryTest, ReadsUnansweredForFifteenSecondsOfferTheRetry) {
    ASSERT_TRUE(SignIn("entry-slow"));
    HoldBackend();
    // On the embedded backend a write waiting for the file keeps the reads behind it.
    data_->SaveGold();
    Enter();
    StepFor(1.2f + 14);
    EXPECT_FALSE(FailureShown());
    StepFor(1.5f);
    EXPECT_TRUE(FailureShown());
    EXPECT_GT(loader().readsToCome, 0);
    ReleaseBackend();
    // The late answers count: the message goes and the lobby follows, each read counted once.
    ASSERT_TRUE(StepUntil([&] { return InLobby(); }, 30s));
    EXPECT_FALSE(FailureShown());
    EXPECT_EQ(log_.Count("Data Done"), 1);
    EXPECT_EQ(loader().readsToCome, 0);
}

TEST_P(LobbyEntryTest, AGoldReloadOutsideTheEntryLeavesTheCounterAndUnsavedGoldAlone) {
    ASSERT_TRUE(SignIn("entry-reload"));
    Enter();
    ASSERT_TRUE(StepUntil([&] { return InLobby(); }));
    GrantCrystals(50);
    data_->gold = 999;
    ++data_->saveGoldCount;  // a level-up's gold, not yet saved

    // A store purchase's reload, just before a plain scene change.
    data_->LoadGold();
    loader().LoadScene("Other", false);
    ASSERT_TRUE(StepUntil([&] { return log_.Count("Crystal Done") == 2; }));
    EXPECT_EQ(loader().readsToCome, 0);
    ASSERT_TRUE(StepUntil(
        [&] { return engine_->scenes.activeSceneName() == "Other" && !loader().changing(); }));
    EXPECT_EQ(data_->crystal, 50);
    EXPECT_EQ(data_->gold, 999) << "memory is the working copy";
    ASSERT_TRUE(StepUntil([&] { return data_->saveGoldCount == 0; }));
    EXPECT_EQ(StoredGold(), 999);
}

}  // namespace
}  // namespace pk::game::test
