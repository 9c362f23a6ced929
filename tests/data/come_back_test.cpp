// A player's round trip through the real game: the login screen's start control, the lobby
// entry, a level-up in the lobby, closing the game right after it, and a new run that finds
// everything as it was. On the embedded backend and on a pixelkeep-server.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "apps/shared/game_backend.h"
#include "backend/api/operations.h"
#include "backend/service/service.h"
#include "backend/store/store.h"
#include "engine/ui/button.h"
#include "game/data/refusal_text.h"
#include "game/data/save_on_quit.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/lobby_scene.h"
#include "game/scenes/login_scene.h"
#include "game/shell/scene_loader.h"
#include "tests/data/data_fixture.h"
#include "tests/support/answer_dropper.h"

namespace pk::game::test {
namespace {

using namespace std::chrono_literals;

class ComeBackTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        // The embedded backend's file lives in the data folder: this test's own.
        setenv("XDG_DATA_HOME", folder_.Path("").c_str(), 1);
        if (GetParam() == "server") {
            server_ = std::make_unique<ServerProcess>(folder_.Path("server.sqlite"));
            ASSERT_TRUE(server_->running());
        }
    }

    // One run of the game up to the lobby (on a server: through url when given); false when it
    // does not get there.
    bool StartGame(const std::string& url = "") {
        engine_.reset();
        engine_ = std::make_unique<Engine>();
        LaunchOptions launch;
        launch.server = !url.empty() ? url : server_ ? server_->url() : "";
        launch.backend = app::GameBackend(launch.server);
        launch.account = "come-back-player";
        RegisterGameScenes(*engine_, launch);
        engine_->scenes.LoadScene(kLoginSceneName);
        Button* start = nullptr;
        if (!StepUntil([&] {
                GameObject* o = engine_->Find("Start Button");
                start = o ? o->GetComponent<Button>() : nullptr;
                return start != nullptr;
            }))
            return false;
        start->Press();
        return StepUntil([&] { return SceneLoader::Settled(*engine_, kLobbySceneName); });
    }
    bool StepUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + 30s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step();
        }
        return true;
    }
    void Step() {
        engine_->Step(1.0f / 60);
        std::this_thread::sleep_for(1ms);
    }
    // The name a new account is asked for, given beforehand.
    void NameTheAccount() {
        Engine engine;
        auto client = app::MakeGameBackend(engine.mainThread, server_ ? server_->url() : "");
        bool done = false;
        backend::CallOwner owner;
        backend::LoginWithCustomIdRequest login;
        login.customId = "come-back-player";
        client->LoginWithCustomId(
            owner, login,
            [&](const backend::LoginAnswer&) {
                client->UpdateDisplayName(
                    owner, {"돌아온기사"}, [&](const auto&) { done = true; },
                    [&](const backend::Error& e) { ADD_FAILURE() << e.Report(), done = true; });
            },
            [&](const backend::Error& e) { ADD_FAILURE() << e.Report(), done = true; });
        auto end = std::chrono::steady_clock::now() + 20s;
        while (!done && std::chrono::steady_clock::now() < end) {
            engine.mainThread.Drain();
            std::this_thread::sleep_for(1ms);
        }
    }

    TempFolder folder_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<Engine> engine_;
    LogLines log_;
};
PK_DATA_SUITE(ComeBackTest);

TEST_P(ComeBackTest, ALevelUpJustBeforeQuittingIsThereInTheNextRun) {
    NameTheAccount();
    ASSERT_TRUE(StartGame());
    DataController* data = DataController::Instance.get();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->userName, "돌아온기사");
    ASSERT_EQ(data->HeroDictionary.size(), 4u) << "a new player's units";
    // Let the first deferred save write the new player's data, then earn and spend gold.
    ASSERT_TRUE(StepUntil([&] { return !data->HasPendingSaves(); }));
    data->gold = 2000;
    data->SaveGold();
    ASSERT_TRUE(StepUntil([&] { return !data->HasPendingSaves(); }));
    data->UnitLevelUp(3, {});
    data->StageProgress = {"2", "311.5"};
    ++data->saveDataCount;
    // The window is closed at once: nothing has been written yet.
    ASSERT_TRUE(data->HasPendingSaves());
    QuitSave quit(*data);
    while (!quit.Step())
        Step();
    EXPECT_TRUE(quit.saved());

    ASSERT_TRUE(StartGame());
    data = DataController::Instance.get();
    EXPECT_EQ(data->HeroDictionary["3"], (HeroRecord{0, 2, 0}));
    EXPECT_EQ(data->gold, 2000 - DataController::LevelUpPrice(0, 1));
    EXPECT_EQ(data->StageProgress, (KeyValuePair{"2", "311.5"}));
    EXPECT_EQ(data->saveDataCount, 0);
}

// The answer of a crystal charge is lost (the server has taken the crystals), the player sees
// "오류가 발생하였습니다" and closes the game while the charge is still asked again. The next
// start finishes it under the same request id: what it bought is given, and it is charged once.
TEST_P(ComeBackTest, ACrystalChargeUnansweredAtQuitIsFinishedAtTheNextStart) {
    if (!server_) GTEST_SKIP() << "only a server has a network to lose an answer in";
    NameTheAccount();
    pk::test::AnswerDropper relay(server_->port());
    ASSERT_TRUE(StartGame(relay.url()));
    DataController* data = DataController::Instance.get();
    // Crystals to pay with, through the backend as a store purchase would bring them.
    std::string account = data->userId;
    auto crystals = [&] {
        auto store = backend::OpenStore("sqlite:" + folder_.Path("server.sqlite"), 1);
        auto balances = store->GetBalances(account);
        return balances.count("GD") ? balances.at("GD") : 0;
    };
    {
        auto store = backend::OpenStore("sqlite:" + folder_.Path("server.sqlite"), 1);
        backend::Service(*store, backend::Settings{}).GrantCurrency({account, "GD", 500});
    }
    data->LoadGold();
    ASSERT_TRUE(StepUntil([&] { return data->crystal == 500; }));
    ASSERT_TRUE(StepUntil([&] { return !data->HasPendingSaves(); }));
    int goldBefore = data->gold;
    const std::string subtract(backend::op::kSubtractCurrency);
    relay.DropAnswers(subtract, 1000);
    data->BuyGold(140, 20000);
    ASSERT_TRUE(StepUntil([&] { return relay.Dropped(subtract) >= 1; }));
    ASSERT_TRUE(StepUntil([&] { return log_.Contains("오류가 발생하였습니다"); }));
    EXPECT_TRUE(data->HasPendingSaves()) << "an unanswered charge is pending at quit";
    QuitSave quit(*data, 1s);
    while (!quit.Step())
        Step();
    EXPECT_FALSE(quit.saved());

    ASSERT_TRUE(StartGame());
    data = DataController::Instance.get();
    ASSERT_TRUE(StepUntil([&] { return data->gold == goldBefore + 20000; }))
        << "the gold bought was given at the next start";
    ASSERT_TRUE(StepUntil([&] { return !data->HasPendingSaves(); }));
    EXPECT_EQ(data->crystal, 500 - 140);
    EXPECT_EQ(crystals(), 500 - 140) << "charged once";
    auto store = backend::OpenStore("sqlite:" + folder_.Path("server.sqlite"), 1);
    int stored = -1;
    for (const backend::Statistic& s : store->GetStatistics(account))
        if (s.name == "Gold") stored = s.value;
    EXPECT_EQ(stored, goldBefore + 20000);

    // A third start finds nothing left to finish.
    ASSERT_TRUE(StartGame());
    data = DataController::Instance.get();
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_EQ(data->gold, goldBefore + 20000);
    EXPECT_EQ(crystals(), 500 - 140);
}

// A level-up while the server is down, then the window closed: the change waits in the data
// folder and is sent at the next start, unless another device has written meanwhile, whose
// copy then wins. Either way the player is told.
TEST_P(ComeBackTest, AChangeUnconfirmedAtQuitIsSentAtTheNextStartUnlessAnotherDeviceWrote) {
    if (!server_) GTEST_SKIP() << "the game's own backend writes its changes locally";
    for (bool otherDevice : {false, true}) {
        SCOPED_TRACE(otherDevice ? "another device wrote meanwhile" : "nobody else wrote");
        server_.reset();
        std::filesystem::remove_all(folder_.Path(""));
        std::filesystem::create_directories(folder_.Path(""));
        server_ = std::make_unique<ServerProcess>(folder_.Path("server.sqlite"));
        int port = server_->port();
        NameTheAccount();
        ASSERT_TRUE(StartGame());
        DataController* data = DataController::Instance.get();
        data->gold = 2000;
        data->SaveGold();
        ASSERT_TRUE(StepUntil([&] { return !data->HasPendingSaves(); }));
        std::string entity = data->entityId;

        server_->Kill();
        data->UnitLevelUp(3, {});
        QuitSave quit(*data, 500ms);
        while (!quit.Step())
            Step();
        ASSERT_FALSE(quit.saved());
        EXPECT_TRUE(std::filesystem::exists(folder_.Path("pixelkeep/unsaved-changes.json")));

        server_ = std::make_unique<ServerProcess>(folder_.Path("server.sqlite"), port);
        ASSERT_TRUE(server_->running());
        if (otherDevice) {
            auto store = backend::OpenStore("sqlite:" + folder_.Path("server.sqlite"), 1);
            store->SetObjects(entity, {{"PlayerData", R"({"1":[0,7,0]})"}}, 16, 0);
        }
        ASSERT_TRUE(StartGame());
        data = DataController::Instance.get();
        ASSERT_TRUE(StepUntil([&] { return !data->HasPendingSaves(); }));
        if (otherDevice) {
            EXPECT_TRUE(log_.Contains(kOtherDeviceText));
            EXPECT_EQ(data->HeroDictionary.size(), 1u) << "the other device's copy wins";
            EXPECT_EQ(data->gold, 2000) << "its gold with it";
        } else {
            EXPECT_TRUE(log_.Contains(kUnsavedSentText));
            EXPECT_EQ(data->HeroDictionary["3"], (HeroRecord{0, 2, 0}));
            EXPECT_EQ(data->gold, 2000 - DataController::LevelUpPrice(0, 1));
        }
        EXPECT_FALSE(std::filesystem::exists(folder_.Path("pixelkeep/unsaved-changes.json")));
        // What the next start finds is what this one showed.
        auto shown = data->HeroDictionary;
        int gold = data->gold;
        ASSERT_TRUE(StartGame());
        data = DataController::Instance.get();
        EXPECT_EQ(data->HeroDictionary, shown);
        EXPECT_EQ(data->gold, gold);
        engine_.reset();
    }
}

}  // namespace
}  // namespace pk::game::test
