// The real battle scene, headless, played with injected touches from the first card to the
// result panel. Screenshots of the start, the middle and the end are written to a folder the
// test prints.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/render/app.h"
#include "engine/scene/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/battle/deploy_hint.h"
#include "game/battle/drag_ui.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/hero_panel_ui.h"
#include "game/battle/in_game_controller.h"
#include "game/data/data_controller.h"
#include "game/scenes/game_scenes.h"
#include "game/shell/scene_loader.h"
#include "tests/playable/battle_screen.h"

namespace pk::game::testing {
namespace {

TEST(BattleEndToEnd, CardsCameraBattleAndResultPanel) {
    Battle b;
    ASSERT_TRUE(b.ready());
    b.Frames(30);
    InGameController& game = b.game();
    ASSERT_TRUE(game.gameState);
    EXPECT_EQ(game.ingameGold, 50);
    std::string start = b.Shot("start.png");
    EXPECT_TRUE(fs::file_size(start) > 1000);

    // Three cards onto the field, each as soon as it can be paid for.
    for (int placed = 0; placed < 3; ++placed) {
        DragUI* card = b.Card(placed);
        ASSERT_NE(card, nullptr) << "slot " << placed;
        int cost = card->cost;
        ASSERT_TRUE(b.WaitForGold(cost)) << "gold for card " << placed;
        int goldBefore = game.ingameGold;
        int killsBefore = game.killedEnemiesCount;
        size_t unitsBefore = game.friendlyList.size();
        Vec2 from = Battle::Centre(card->gameObject());
        Vec2 to = from + Vec2{float(placed - 1) * 90, 300};
        Vec2 expected = b.camera().ScreenToWorldPoint(to);
        b.Drag(from, to);
        ASSERT_EQ(game.friendlyList.size(), unitsBefore + 1) << "card " << placed;
        if (game.killedEnemiesCount == killsBefore) {
            EXPECT_EQ(game.ingameGold, goldBefore - cost);
        }
        GameObject* unit = game.friendlyList.back().get();
        EXPECT_LT(Distance(unit->position(), expected), 1.5f);
        ASSERT_NE(b.Card(placed), nullptr) << "a fresh card in slot " << placed;
    }

    // A pan: the field follows the finger.
    Vec2 grab{270, 560};
    Vec2 world = b.camera().ScreenToWorldPoint(grab);
    Vec2 cameraBefore = b.camera().gameObject()->position();
    b.Press(0, grab);
    for (int i = 1; i <= 6; ++i)
        b.Move(0, grab + Vec2{-8.0f * i, -12.0f * i});
    Vec2 cameraAfter = b.camera().gameObject()->position();
    EXPECT_GT(Distance(cameraAfter, cameraBefore), 1);
    Vec2 finger = grab + Vec2{-48, -72};
    EXPECT_LT(Distance(b.camera().ScreenToWorldPoint(finger), world), 0.05f);
    b.Release(0);

    // A pinch outwards zooms in, within the limits.
    float sizeBefore = b.camera().orthographicSize;
    b.Press(0, {220, 520});
    b.Press(1, {320, 520});
    for (int i = 1; i <= 8; ++i) {
        b.Move(0, {220 - 10.0f * i, 520});
        b.Move(1, {320 + 10.0f * i, 520});
    }
    b.Release(0);
    b.Release(1);
    float sizeAfter = b.camera().orthographicSize;
    EXPECT_LT(sizeAfter, sizeBefore);
    EXPECT_GE(sizeAfter, 10);

    // A refused drop: panned to the left edge, a card let go at the screen's left side lands
    // outside the field.
    for (int pan = 0; pan < 2; ++pan) {
        b.Press(0, {20, 560});
        for (int i = 1; i <= 20; ++i)
            b.Move(0, {20 + 25.0f * i, 560});
        b.Release(0);
    }
    DragUI* card = b.Card(3);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(b.WaitForGold(card->cost));
    Vec2 from = Battle::Centre(card->gameObject());
    Vec2 to{8, from.y + 300};
    ASSERT_LE(b.camera().ScreenToWorldPoint(to).x, -20) << "the drop point lies left of the field";
    int goldBefore = game.ingameGold;
    size_t unitsBefore = game.friendlyList.size();
    b.Drag(from, to);
    EXPECT_EQ(b.log().Count(DragUI::kOutsideMessage), 1);
    EXPECT_EQ(game.friendlyList.size(), unitsBefore);
    EXPECT_GE(game.ingameGold, goldBefore) << "nothing paid";
    EXPECT_EQ(b.Card(3), card) << "the card went back to its slot";
    EXPECT_EQ(card->rect->anchoredPosition, Vec2(0, 0));
    b.Frames(10);
    b.Shot("refused.png");

    // Back over the middle of the field, then the battle runs.
    for (int pan = 0; pan < 2; ++pan) {
        b.Press(0, {500, 560});
        for (int i = 1; i <= 20; ++i)
            b.Move(0, {500 - 23.0f * i, 560});
        b.Release(0);
    }
    EXPECT_LT(std::fabs(b.camera().gameObject()->position().x), 3);
    b.FastFrames(60 * 45);
    b.Frames(2);
    b.Shot("mid-battle.png");

    // To the end: a clear at 600 seconds or the fall of the keep.
    for (int i = 0; i < 60 * 700 && game.gameState; ++i)
        b.FastFrames(1);
    ASSERT_FALSE(game.gameState) << "the battle ended";
    b.Frames(150);  // the progress bar's animation
    GameOverPanel* panel = game.gameOver.get();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->gameObject()->activeInHierarchy());
    bool clear = game.time >= 600;
    int n = int(game.time);
    EXPECT_EQ(panel->titleText->text, clear ? "성공" : "실패");
    EXPECT_EQ(panel->timeText->text, GameOverPanel::MinutesSeconds(n));
    int percent = clear ? 100 : int(std::nearbyint(std::min(game.time / 600, 1.0f) * 100));
    EXPECT_EQ(panel->progressText->text, std::to_string(percent) + "%");
    EXPECT_EQ(panel->killedEnemiesText->text, std::to_string(game.killedEnemiesCount));
    EXPECT_EQ(panel->crystalReward->activeSelf(), n >= 60);
    EXPECT_EQ(panel->unitReward->activeSelf(), clear);
    EXPECT_NEAR(panel->progressBar->value(), percent / 100.0f, 0.01f);
    EXPECT_TRUE(game.enemyList.empty());
    b.Shot("end.png");

    // The return button goes to the lobby behind the loading screen.
    GameObject* back = panel->gameObject()->GetComponentInChildren<Button>()->gameObject();
    b.Press(0, Battle::Centre(back));
    b.Release(0);
    EXPECT_TRUE(panel->isClicked);
    b.Frames(80);
    b.Shot("loading.png");
    b.Frames(60 * 3);
    SceneLoader* loader = SceneLoader::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->changing());
    EXPECT_FALSE(loader->gameObject()->activeSelf());
    EXPECT_EQ(b.engine().scenes.activeSceneName(), "Lobby");
}

// The account's first battle tells in one line how to place a unit, until one is placed; the
// next battle does not, another account's first one does.
TEST(BattleEndToEnd, AFirstBattleTellsHowToPlaceAUnitOnce) {
    Battle b;
    ASSERT_TRUE(b.ready());
    b.Frames(30);
    auto line = [&b]() -> GameObject* {
        for (Text* t : b.engine().FindObjectsOfType<Text>(true))
            if (t->text == DeployHint::kText) return t->gameObject()->parent();
        return nullptr;
    };
    ASSERT_NE(line(), nullptr);
    EXPECT_TRUE(line()->activeInHierarchy());

    DragUI* card = b.Card(0);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(b.WaitForGold(card->cost));
    const Vec2 from = Battle::Centre(card->gameObject());
    b.Drag(from, from + Vec2{0, 300});
    ASSERT_EQ(b.game().friendlyList.size(), 2u);
    b.Frames(1);
    EXPECT_FALSE(line()->activeInHierarchy());

    ASSERT_TRUE(b.engine().scenes.LoadScene("InGame"));
    b.Frames(30);
    ASSERT_NE(line(), nullptr);
    EXPECT_FALSE(line()->activeInHierarchy());

    DataController::Instance->userId = "another-account";
    ASSERT_TRUE(b.engine().scenes.LoadScene("InGame"));
    b.Frames(30);
    ASSERT_NE(line(), nullptr);
    EXPECT_TRUE(line()->activeInHierarchy());
}

// A panel over the battle takes every finger: a card held when it opens goes home without
// placing or refusing, and neither a card nor the view answers a drag begun over the panel.
TEST(BattleEndToEnd, NothingUnderAPanelOverTheBattleAnswersAFinger) {
    for (bool result : {true, false}) {
        SCOPED_TRACE(result ? "the result panel" : "the pause menu");
        Battle b;
        ASSERT_TRUE(b.ready());
        b.Frames(30);
        InGameController& game = b.game();
        game.ingameGold = 1000;
        DragUI* card = b.Card(0);
        ASSERT_NE(card, nullptr);
        const Vec2 from = Battle::Centre(card->gameObject());
        const Vec2 to = from + Vec2{0, 300};
        const size_t units = game.friendlyList.size();

        b.Press(0, from);
        for (int i = 1; i <= 6; ++i)
            b.Move(0, from + (to - from) * (float(i) / 6));
        ASSERT_TRUE(card->isField);
        if (result) {
            game.time = InGameController::kClearTime;
            game.GameOver();
        } else {
            b.engine().input.PressKey(kKeyEscape);
            b.Frames(1);
            b.engine().input.ReleaseKey(kKeyEscape);
        }
        b.Frames(2);
        b.Move(0, to + Vec2{0, 40});
        b.Release(0);
        EXPECT_EQ(game.friendlyList.size(), units);
        EXPECT_FALSE(b.log().Contains(DragUI::kOutsideMessage));
        EXPECT_EQ(card->rect->anchoredPosition, Vec2{});

        const Vec2 view = b.camera().gameObject()->position();
        b.Drag(from, to);
        b.Drag({270, 500}, {150, 300});
        EXPECT_EQ(game.friendlyList.size(), units);
        EXPECT_FALSE(b.log().Contains(DragUI::kOutsideMessage));
        EXPECT_EQ(b.camera().gameObject()->position(), view);
    }
}

}  // namespace
}  // namespace pk::game::testing
