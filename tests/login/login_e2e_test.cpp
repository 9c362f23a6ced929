// The game from its first scene, as registered for the program, played with touches and
// typed Hangul: a fresh data folder asks for a name and then enters the lobby with the
// player's data read; a second start of the game goes straight in.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apps/shared/game_backend.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/finger_driver.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_controller.h"
#include "game/login/login_manager.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/login_scene.h"
#include "game/shell/floating_text.h"
#include "game/shell/scene_loader.h"
#include "tests/login/login_fixture.h"

namespace pk::game {
namespace {

using LoginToLobby = testing::LoginTest;

class GameStart {
  public:
    explicit GameStart(const testing::TempFolder& data) {
        EngineConfig config;
        config.prefsPath = data.Path("prefs.json");
        engine = std::make_unique<Engine>(config);
        RegisterGameScenes(*engine, LaunchOptions{.backend = app::GameBackend("")});
        if (!engine->scenes.IsRegistered("Lobby"))
            engine->scenes.Register("Lobby", [](Engine& e) {
                CreateUIObject(e, FloatingText::kParentName, CreateCanvas(e, "Canvas"));
            });
        EXPECT_TRUE(engine->scenes.LoadScene(kLoginSceneName));
        fingers = std::make_unique<FingerDriver>(*engine);
        fingers->Frames(2);
    }

    void Tap(const std::string& objectName) {
        GameObject* o = engine->Find(objectName);
        ASSERT_NE(o, nullptr) << objectName;
        ASSERT_TRUE(o->activeInHierarchy()) << objectName;
        fingers->Tap(0, FingerDriver::CenterOf(*o->GetComponent<RectTransform>()));
    }
    bool FramesUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine->Step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The panel starts hidden, where Find does not look.
    GameObject* Panel() {
        auto* manager = engine->FindObjectOfType<LoginManager>();
        return manager ? manager->displayNamePanel.get() : nullptr;
    }
    bool InLobby() { return SceneLoader::Settled(*engine, "Lobby"); }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<FingerDriver> fingers;
};

TEST_F(LoginToLobby, AFreshFolderAsksForANameThenEntersTheLobbyAndTheNextStartGoesStraightIn) {
    {
        GameStart game(data);
        GameObject* panel = game.Panel();
        game.Tap("Start Button");
        ASSERT_TRUE(game.FramesUntil([&] { return panel->activeSelf(); }));

        // Hangul as an input method sends it: syllables composed, then committed.
        game.Tap("Name Field");
        Input& input = game.engine->input;
        for (const char* step : {"ㅇ", "요", "용"}) {
            input.SetComposition(step);
            game.fingers->Frames(1);
        }
        auto* field = game.engine->Find("Name Field")->GetComponent<InputField>();
        EXPECT_EQ(field->displayText(), "용");
        input.SetComposition("");
        input.TypeText("용");
        game.fingers->Frames(1);
        for (const char* step : {"ㅅ", "사"}) {
            input.SetComposition(step);
            game.fingers->Frames(1);
        }
        input.SetComposition("");
        input.TypeText("사");
        input.TypeText("님");
        game.fingers->Frames(1);
        EXPECT_EQ(field->text(), "용사님");

        game.Tap("Confirm Button");
        ASSERT_TRUE(game.FramesUntil([&] { return game.InLobby(); }));
        DataController& d = *DataController::Instance;
        EXPECT_EQ(d.userName, "용사님");
        EXPECT_EQ(d.HeroDictionary.size(), 4u);  // the new player's units
        EXPECT_FALSE(d.UnitStat.empty());        // the balance tables came with the title data
        EXPECT_FALSE(d.StageInfo.empty());
        EXPECT_EQ(game.engine->prefs.GetInt("Login"), 1);
    }
    {
        GameStart game(data);
        // A handle: the panel goes with the login scene once the lobby comes.
        Ref<GameObject> panel = game.Panel();
        bool panelShown = false;
        game.Tap("Start Button");
        ASSERT_TRUE(game.FramesUntil([&] {
            panelShown |= panel && panel->activeSelf();
            return game.InLobby();
        }));
        EXPECT_FALSE(panelShown);
        EXPECT_EQ(DataController::Instance->userName, "용사님");
    }
}

}  // namespace
}  // namespace pk::game
