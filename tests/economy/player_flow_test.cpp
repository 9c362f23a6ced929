// As a player on a desktop would try it, from the game's first scene: sign in, buy crystals in
// the test store through its confirmation dialog, open a random box with them, close the reveal,
// and find it all again at the next start. Real wiring: the test key from its variable, the
// embedded backend trusting its public half, the data folder of this test only.
#include <chrono>
#include <thread>

#include "apps/shared/game_backend.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/in_game_controller.h"
#include "game/data/desktop_store.h"
#include "game/data/iap_manager.h"
#include "game/data/random_box_ui.h"
#include "game/data/test_purchase_dialog.h"
#include "game/login/login_manager.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/login_scene.h"
#include "game/shell/scene_loader.h"
#include "tests/economy/economy_fixture.h"
#include "tests/login/temp_folder.h"
#include "tests/support/reward_budget.h"

namespace pk::game::testing {
namespace {

class GameRun {
  public:
    explicit GameRun(const TempFolder& data) {
        EngineConfig config;
        config.prefsPath = data.Path("prefs.json");
        engine = std::make_unique<Engine>(config);
        RegisterGameScenes(*engine, LaunchOptions{.backend = app::GameBackend("")});
        EXPECT_TRUE(engine->scenes.LoadScene(kLoginSceneName));
        Frames(2);
    }
    ~GameRun() {
        if (DataController* d = DataController::Instance.get()) d->backend.reset();
        engine.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->Step(1.0f / 60);
    }
    bool Until(const std::function<bool()>& done, double seconds = 15) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine->Step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // The button of this name in the live scene (under `within` when given), shown or not.
    Button* ButtonNamed(const std::string& name, GameObject* within) {
        for (Button* b : engine->FindObjectsOfType<Button>(true))
            if (b->gameObject()->name == name && (!within || b->gameObject()->IsChildOf(within)))
                return b;
        return nullptr;
    }
    bool Press(const std::string& name, GameObject* within = nullptr) {
        Button* b = ButtonNamed(name, within);
        if (!b) return false;
        b->Press();
        Frames(1);
        return true;
    }
    bool InLobby() { return SceneLoader::Settled(*engine, "Lobby"); }
    // Signs in; a fresh folder is asked for a name first.
    bool EnterLobby() {
        if (!Press("Start Button")) return false;
        auto* manager = engine->FindObjectOfType<LoginManager>();
        Ref<GameObject> panel = manager ? manager->displayNamePanel : nullptr;
        if (!Until([&] { return InLobby() || (panel && panel->activeSelf()); })) return false;
        if (!InLobby()) {
            for (InputField* field : engine->FindObjectsOfType<InputField>())
                field->SetText("상점손님");
            Press("Confirm Button");
        }
        return Until([&] { return InLobby(); });
    }
    DataController& data() { return *DataController::Instance; }

    std::unique_ptr<Engine> engine;
    LogLines log;
};

// A test's own settings, whatever the shell holds; gone again however the test ends.
class PlayerSettings {
  public:
    PlayerSettings(const std::string& dataDir, const std::string& keyFile) {
        setenv("PIXELKEEP_DATA_DIR", dataDir.c_str(), 1);
        if (keyFile.empty())
            unsetenv(kTestStoreKeyVariable);
        else
            setenv(kTestStoreKeyVariable, keyFile.c_str(), 1);
        for (const char* name : {"PIXELKEEP_STORE_PUBLIC_KEY", "PIXELKEEP_STORE_PUBLIC_KEY_FILE",
                                 "PIXELKEEP_ACCOUNT", "PIXELKEEP_STARTING_BALANCES"})
            unsetenv(name);
    }
    ~PlayerSettings() {
        unsetenv(kTestStoreKeyVariable);
        unsetenv("PIXELKEEP_DATA_DIR");
    }
};

TEST(PlayerFlow, BuyCrystalsOpenABoxAndFindItAllAtTheNextStart) {
    TempFolder folder;
    std::string keyFile = folder.Path("test-store-key.pem");
    TempFolder::Write(keyFile, StoreKeys().privateKeyPem);
    PlayerSettings settings(folder.path().string(), keyFile);

    std::vector<std::pair<std::string, HeroRecord>> units;
    {
        GameRun game(folder);
        ASSERT_TRUE(game.EnterLobby());
        IAPManager& iap = *game.data().iAPManager;
        ASSERT_TRUE(game.Until([&] { return iap.IsInitialized(); })) << "the store came up";
        EXPECT_EQ(game.data().crystal, 0);

        // The crystal button asks first; the dialog names what is bought and its price.
        ASSERT_TRUE(game.Press("crystal.100"));
        auto* dialog = game.engine->FindObjectOfType<TestPurchaseDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->productText->text, "보석 100개");
        EXPECT_EQ(dialog->priceText->text, "₩1,200");
        ASSERT_TRUE(game.Press("Buy Button", dialog->gameObject()));
        bool credited = game.Until([&] { return game.data().crystal == 100; });
        ASSERT_TRUE(credited) << "the credited crystals show after the reload";
        EXPECT_TRUE(game.log.Contains("Validation successful!"));

        // One box for those 100 crystals; the reveal hides the lobby and brings it back.
        std::vector<GameObject*> canvases = game.engine->FindGameObjectsWithTag("Canvas");
        ASSERT_FALSE(canvases.empty());
        ASSERT_TRUE(game.Press("Random Box Button"));
        ASSERT_TRUE(game.Until([&] { return game.engine->FindObjectOfType<RandomBoxUI>(); }));
        EXPECT_EQ(game.data().crystal, 0);
        for (GameObject* c : canvases)
            EXPECT_FALSE(c->activeSelf());
        game.Frames(70);
        RandomBoxUI* reveal = game.engine->FindObjectOfType<RandomBoxUI>();
        ASSERT_NE(reveal->figure(), nullptr);
        std::string drawn = std::to_string(reveal->unitNum);
        ASSERT_TRUE(game.Press("Close Button", reveal->gameObject()));
        game.Frames(2);
        EXPECT_EQ(game.engine->FindObjectOfType<RandomBoxUI>(), nullptr);
        for (GameObject* c : canvases)
            EXPECT_TRUE(c->activeSelf());
        EXPECT_EQ(game.engine->scenes.activeSceneName(), "Lobby");
        units.assign(game.data().HeroDictionary.begin(), game.data().HeroDictionary.end());
        EXPECT_TRUE(game.data().HeroDictionary.count(drawn));
        // The deferred save writes the unit a little over five seconds later.
        ASSERT_TRUE(game.Until([&] { return !game.data().HasPendingSaves(); }, 20));
    }
    {
        GameRun game(folder);
        ASSERT_TRUE(game.EnterLobby());
        EXPECT_EQ(game.data().crystal, 0);
        decltype(units) read(game.data().HeroDictionary.begin(), game.data().HeroDictionary.end());
        EXPECT_EQ(read, units) << "the box's unit was saved";
        // No purchase was left pending in the store.
        EXPECT_EQ(TempFolder::Read(folder.Path("test-store-purchases.json")), "[]");
    }
}

TEST(PlayerFlow, AClearedBattlePaysAndItsRewardRevealLeadsBackToTheLobby) {
    TempFolder folder;
    PlayerSettings settings(folder.path().string(), "");
    GameRun game(folder);
    ASSERT_TRUE(game.EnterLobby());
    DataController& data = game.data();
    // The battle below lasts a moment, not ten minutes: the account is given the play time.
    pk::test::AgeAccount("sqlite:" + folder.Path("backend.sqlite"), data.userId, 3600);
    size_t copies = 0;
    for (const auto& entry : data.HeroDictionary)
        copies += 1 + size_t(entry.second[2]);

    data.StartButton(0);
    ASSERT_TRUE(game.Until([&] { return SceneLoader::Settled(*game.engine, "InGame"); }));
    InGameController& battle = *InGameController::Instance;
    battle.time = 600;
    battle.GameOver();
    GameObject* panel = battle.gameOverPanel.get();
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    int reward = battle.gameOver->gold;

    ASSERT_TRUE(game.Press("Lobby Button", panel));
    RandomBoxUI* reveal = game.engine->FindObjectOfType<RandomBoxUI>();
    ASSERT_NE(reveal, nullptr) << "a clear shows its unit reward";
    EXPECT_EQ(game.engine->scenes.activeSceneName(), "InGame");
    game.Frames(70);
    ASSERT_NE(reveal->figure(), nullptr);
    ASSERT_TRUE(game.Press("Close Button", reveal->gameObject()));
    ASSERT_TRUE(game.Until([&] { return game.InLobby(); }));
    EXPECT_EQ(data.gold, reward);
    EXPECT_TRUE(game.Until([&] { return data.crystal == 10; })) << "ten minutes, ten crystals";
    EXPECT_EQ(data.StageProgress, (KeyValuePair{"1", "0"}));
    size_t copiesAfter = 0;
    for (const auto& entry : data.HeroDictionary)
        copiesAfter += 1 + size_t(entry.second[2]);
    EXPECT_EQ(copiesAfter, copies + 1);
}

}  // namespace
}  // namespace pk::game::testing
