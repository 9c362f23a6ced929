// A new player's first session, as a person plays it, through injected fingers only: a fresh
// data folder, the start control, a name for the new account, the lobby, the unit menu (a unit
// placed in the formation), stage select, the battle (cards dragged onto the field, the speed
// button at 3×), the clear, the result panel, the reward reveal, and back in the lobby with
// the new unit, the gold, the crystals and the next stage open. Then the game starts again on
// the same folder and finds the same data. Once on the embedded backend and once against a
// real pixelkeep-server process over HTTP on PostgreSQL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "backend/store/postgres_connection.h"
#include "common/secure_random.h"
#include "engine/core/engine.h"
#include "engine/render/app.h"
#include "engine/scene/camera.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/battle/drag_ui.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/hero_panel_ui.h"
#include "game/battle/in_game_controller.h"
#include "game/data/data_controller.h"
#include "game/data/random_box_ui.h"
#include "game/lobby/lobby_ui_manager.h"
#include "game/lobby/misson_menu.h"
#include "game/lobby/nested_scroll_manager.h"
#include "game/lobby/unit_menu.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/login_scene.h"
#include "game/shell/scene_loader.h"
#include "tests/career/career_run.h"
#include "tests/data/data_fixture.h"
#include "tests/support/reward_budget.h"

namespace pk::game {
namespace {

constexpr const char* kName = "첫용사";

// What the player owns, as the lobby shows it and the backend keeps it.
struct Holdings {
    HeroDictionaryMap units;
    int gold = 0;
    int crystal = 0;
    std::string stageKey, stageValue;
    std::string name;
    Formation formation{};
    bool operator==(const Holdings&) const = default;
};

Holdings Read(const DataController& d) {
    return {d.HeroDictionary,      d.gold,     d.crystal,     d.StageProgress.Key,
            d.StageProgress.Value, d.userName, d.selectedUnit};
}

// The cards in the battle's panel.
std::vector<DragUI*> Cards(Engine& e) {
    std::vector<DragUI*> cards;
    HeroPanelUI* panel = e.FindObjectOfType<HeroPanelUI>();
    if (!panel) return cards;
    for (const Ref<GameObject>& slot : panel->backImages)
        if (slot)
            for (GameObject* child : slot->children())
                if (auto* card = child->GetComponent<DragUI>(); card && !child->destroyPending())
                    cards.push_back(card);
    return cards;
}

class Career : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            if (!std::getenv("PIXELKEEP_TEST_PG"))
                GTEST_SKIP() << "PIXELKEEP_TEST_PG is not set; scripts/test starts a "
                                "PostgreSQL server and sets it";
            schema_ = std::make_unique<PostgresSchema>();
            server_ =
                std::make_unique<test::ServerProcess>(schema_->url(), folder_.Path("server.log"));
            ASSERT_TRUE(server_->running()) << "pixelkeep-server did not start";
            url_ = server_->url();
        }
        log::SetStderr(false);
        setenv("PIXELKEEP_DATA_DIR", folder_.Path("data").c_str(), 1);
        unsetenv("PIXELKEEP_ACCOUNT");
    }
    void TearDown() override {
        unsetenv("PIXELKEEP_DATA_DIR");
        log::SetStderr(true);
    }

    std::string prefs() const { return folder_.Path("data/prefs.json"); }
    std::string databaseUrl() const {
        return schema_ ? schema_->url() : "sqlite:" + folder_.Path("data/backend.sqlite");
    }

    test::TempFolder folder_;
    std::unique_ptr<PostgresSchema> schema_;
    std::unique_ptr<test::ServerProcess> server_;
    std::string url_;
};

// Plays the battle with fingers: a card dragged next to the keep whenever one can be paid
// for and the cap allows, the cap raised when the field is full; until the battle ends.
int PlayBattle(GameRun& game) {
    Engine& e = game.engine();
    InGameController* battle = InGameController::Instance.get();
    int drop = 0;
    for (int look = 0; look < 5000 && battle->gameState; ++look) {
        game.FastFrames(20);
        if (!battle->gameState) break;
        int deployed = int(battle->friendlyList.size()) - 1;
        DragUI* pick = nullptr;
        for (DragUI* card : Cards(e))
            if (card->cost <= battle->ingameGold && (!pick || card->cost < pick->cost)) pick = card;
        if (deployed < battle->maxUnitCount && pick) {
            // Around the keep, a little way out, turning a bit each time.
            Camera* cam = Camera::main();
            Vec2 keep = cam->WorldToScreenPoint(battle->player->position());
            float angle = float(drop++) * 2.4f;
            Vec2 to = keep + Vec2{std::cos(angle), std::sin(angle)} * 110.0f;
            game.Drag(GameRun::Middle(pick->gameObject()), to, 6);
        } else if (deployed >= battle->maxUnitCount &&
                   battle->ingameGold >= battle->maxUnitCount * InGameController::kUnitPriceStep) {
            game.Tap("HUD/Level Up Button");
        }
    }
    return drop;
}

TEST_P(Career, ANewPlayersFirstClearAndTheNextStart) {
    Holdings after;
    {
        GameRun game(prefs(), url_);
        ASSERT_TRUE(game.ready());
        Engine& e = game.engine();

        // The start control; a new account is asked for its name.
        game.Tap(e.Find("Start Button"), "Start Button");
        ASSERT_TRUE(game.FramesUntil([&] {
            GameObject* field = e.Find("Name Field");
            return field && field->activeInHierarchy();
        })) << "no name panel";
        game.Tap(e.Find("Name Field"), "Name Field");
        e.input.TypeText(kName);
        game.Frames(1);
        EXPECT_EQ(e.Find("Name Field")->GetComponent<InputField>()->text(), kName);
        game.Tap(e.Find("Confirm Button"), "Confirm Button");
        ASSERT_TRUE(game.FramesUntil([&] { return game.InScene("Lobby"); })) << "no lobby";
        game.Frames(60);

        DataController& data = game.data();
        // The battle below is played faster than real time: the account is given the time a
        // person would have spent on it, for its reward budget.
        pk::test::AgeAccount(databaseUrl(), data.userId, 3600);
        EXPECT_EQ(data.userName, kName);
        ASSERT_EQ(data.HeroDictionary.size(), 4u) << "the new player's units";
        EXPECT_EQ(data.gold, 0);
        EXPECT_EQ(data.crystal, 0);
        EXPECT_EQ(data.StageProgress.Key, "0");
        auto* lobby = e.FindObjectOfType<LobbyUIManager>();
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(lobby->displayNameText->text, kName);

        // The unit menu: a swipe to the unit page, the third owned unit, into slot 2.
        auto* pages = e.FindObjectOfType<NestedScrollManager>();
        Vec2 middle = GameRun::Middle(game.Find("Paged View"));
        ASSERT_EQ(pages->targetIndex, 1);
        game.Drag(middle, middle + Vec2{-320, 8}, 8);
        game.Frames(60);
        ASSERT_EQ(pages->targetIndex, 2);
        game.Tap("Paged View/Content/Page 2/Content/Have Grid/Unit 2");
        int placed = e.FindObjectOfType<UnitMenu>()->selectUnitNum;
        ASSERT_NE(placed, 0);
        game.Tap("Panels/Unit Status/Box/Selection Button");
        game.Tap("Paged View/Content/Page 2/Content/Selected Grid/Slot 2");
        EXPECT_EQ(data.selectedUnit[2][0], placed);
        EXPECT_EQ(e.prefs.GetInt(DataController::SelectedKey(2)), placed);

        // Stage select: back a page, the first stage, start.
        game.Drag(middle, middle + Vec2{320, -8}, 8);
        game.Frames(60);
        ASSERT_EQ(pages->targetIndex, 1);
        auto* stages = e.FindObjectOfType<MissonMenu>();
        EXPECT_EQ(stages->titleText->text, "STAGE 0");
        game.Tap("Paged View/Content/Page 1/Content/Start Button");
        ASSERT_TRUE(game.FramesUntil([] {
            InGameController* b = InGameController::Instance.get();
            return b && b->gameState;
        })) << "the battle did not start";
        ASSERT_TRUE(game.FramesUntil([&] { return game.InScene("InGame"); }));

        // The battle at 3×, cards dragged in until the clock runs out.
        InGameController* battle = InGameController::Instance.get();
        game.Tap(e.Find("Speed Button"), "Speed Button");
        game.Tap(e.Find("Speed Button"), "Speed Button");
        EXPECT_EQ(battle->gameSpeed, 3);
        EXPECT_EQ(e.time.timeScale, 3);
        int cards = PlayBattle(game);
        ASSERT_FALSE(battle->gameState);
        ASSERT_GE(battle->time, InGameController::kClearTime) << "the first stage was lost";
        EXPECT_EQ(e.time.timeScale, 1) << "the result panel runs at 1×";
        game.Frames(150);
        GameOverPanel* panel = battle->gameOver.get();
        ASSERT_TRUE(panel->gameObject()->activeInHierarchy());
        EXPECT_EQ(panel->titleText->text, "성공");
        int reward = panel->gold;
        EXPECT_GT(reward, 100);
        EXPECT_EQ(panel->crystalText->text, "10");

        // The return button pays; the reveal shows the unit; its close button leads home.
        HeroDictionaryMap before = data.HeroDictionary;
        game.Tap(panel->gameObject()->FindChild("Box")->FindChild("Lobby Button"), "return");
        RandomBoxUI* reveal = nullptr;
        ASSERT_TRUE(game.FramesUntil([&] {
            reveal = e.FindObjectOfType<RandomBoxUI>();
            return reveal && reveal->closeButton && reveal->closeButton->activeInHierarchy();
        })) << "no reveal";
        int unit = reveal->unitNum;
        ASSERT_GE(unit, 1);
        EXPECT_EQ(reveal->unitNameText->text, data.UnitName[unit - 1]);
        std::printf("battle: %d cards dragged in, %d kills, %d gold, unit %d revealed\n", cards,
                    battle->killedEnemiesCount, reward, unit);
        game.Tap(reveal->closeButton.get(), "reveal's close button");
        ASSERT_TRUE(game.FramesUntil([&] { return game.InScene("Lobby"); })) << "not home";
        ASSERT_TRUE(game.FramesUntil([&] { return data.crystal == 10; })) << "no crystals";
        game.Frames(30);

        // Home with the new unit (or one more copy), the gold, the crystals and stage 1 open.
        std::string key = std::to_string(unit);
        if (before.count(key)) {
            EXPECT_EQ(data.HeroDictionary[key][2], before[key][2] + 1);
            EXPECT_EQ(data.HeroDictionary.size(), before.size());
        } else {
            EXPECT_EQ(data.HeroDictionary[key], (HeroRecord{0, 1, 0}));
            EXPECT_EQ(data.HeroDictionary.size(), before.size() + 1);
        }
        EXPECT_EQ(data.gold, reward);
        EXPECT_EQ(data.crystal, 10);
        EXPECT_EQ(data.StageProgress.Key, "1");
        EXPECT_EQ(data.StageProgress.Value, "0");
        lobby = e.FindObjectOfType<LobbyUIManager>();
        EXPECT_EQ(lobby->goldText->text, std::to_string(reward));
        EXPECT_EQ(lobby->crystalText->text, "10");
        EXPECT_EQ(e.FindObjectOfType<MissonMenu>()->titleText->text, "STAGE 1");
        after = Read(data);
    }

    // The game starts again on the same folder: straight into the lobby with the same data.
    {
        GameRun game(prefs(), url_);
        ASSERT_TRUE(game.ready());
        Engine& e = game.engine();
        game.Tap(e.Find("Start Button"), "Start Button");
        ASSERT_TRUE(game.FramesUntil([&] { return game.InScene("Lobby"); })) << "no lobby";
        game.Frames(60);
        EXPECT_EQ(Read(game.data()), after);
        EXPECT_EQ(e.FindObjectOfType<LobbyUIManager>()->goldText->text, std::to_string(after.gold));
        EXPECT_EQ(e.FindObjectOfType<MissonMenu>()->titleText->text, "STAGE 1");
    }
    // Against the server the game kept nothing of the player's in the data folder.
    EXPECT_EQ(std::filesystem::exists(folder_.Path("data/backend.sqlite")),
              GetParam() == "embedded");
}

INSTANTIATE_TEST_SUITE_P(Backends, Career, ::testing::Values("embedded", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace pk::game
