// Every screen a player meets after the title, drawn headless at the screen shapes the game is
// judged on, in the states a new and an advanced player see: no text spills out of its box,
// nothing leaves the screen, no text runs into another or into a button it is not part of.
// Set PK_LOOK_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/autoplay/deploy_policy.h"
#include "game/battle/battle_time_controls.h"
#include "game/battle/in_game_controller.h"
#include "game/data/random_box_ui.h"
#include "game/scenes/screen_preview.h"
#include "tests/lobby/lobby_screen.h"
#include "tests/lobby/screen_check.h"

namespace pk::game::testing {
namespace {

constexpr Shape kShapes[] = {{540, 960}, {720, 1600}, {1080, 1920}, {800, 1000}};

// Checks the screen as it is now and keeps its picture when PK_LOOK_DIR is set.
void Look(LobbyScreen& screen, Shape shape, const std::string& state) {
    SCOPED_TRACE(state);
    for (const std::string& fault : LookFaults(screen.engine(), {float(shape.w), float(shape.h)}))
        ADD_FAILURE() << state << " at " << ShapeName(shape) << ": " << fault;
    if (const char* dir = std::getenv("PK_LOOK_DIR")) {
        std::string path = screen.Screenshot(state);
        std::filesystem::copy_file(path,
                                   std::string(dir) + "/" + state + "_" + ShapeName(shape) + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// The unit page's top at any shape: each cell's level and full-level marker on rows of their
// own, and the first owned units above the fold, not pushed below it by the formation.
void LookAtUnitPage(LobbyScreen& screen, Shape shape) {
    SCOPED_TRACE("unit page at " + ShapeName(shape));
    const Rect view = screen.Find("Paged View")->GetComponent<RectTransform>()->screenRect();
    GameObject* owned = screen.Find("Paged View/Content/Page 2/Content/Have Grid");
    ASSERT_NE(owned, nullptr);
    ASSERT_FALSE(owned->children().empty());
    const Rect first = owned->children()[0]->GetComponent<RectTransform>()->screenRect();
    EXPECT_GT(first.yMax() - view.y, 0.5f * first.height) << "the owned units start below the fold";
    for (const char* grid : {"Selected Grid", "Have Grid"})
        for (GameObject* cell :
             screen.Find(std::string("Paged View/Content/Page 2/Content/") + grid)->children()) {
            GameObject* level = cell->FindChild("Level");
            GameObject* full = cell->FindChild("Max");
            if (!cell->activeSelf() || !level || !full || !full->activeSelf()) continue;
            Rect a = level->GetComponent<RectTransform>()->screenRect();
            Rect b = full->GetComponent<RectTransform>()->screenRect();
            EXPECT_LE(std::min(a.yMax(), b.yMax()) - std::max(a.y, b.y), 1.5f)
                << cell->name << ": the level and the full-level marker share a row";
        }
}

// The topmost picture drawn at a pixel: what the player sees there.
const Image* TopImageAt(Engine& engine, Vec2 pixel) {
    const Image* top = nullptr;
    for (Canvas* canvas : Canvas::ActiveCanvases(engine))
        for (const Ref<Graphic>& ref : canvas->drawList()) {
            auto* image = dynamic_cast<const Image*>(ref.get());
            if (image && image->isActiveAndEnabled() && image->effectiveAlpha() > 0.5f &&
                image->screenRect().Contains(pixel))
                top = image;
        }
    return top;
}

// An advanced player: every unit, some at the top tier and level, a long name, large amounts
// and stages unlocked.
void MakeAdvanced(DataController& data) {
    data.userName = "전설의성지기용사님";
    data.gold = 98765432;
    data.crystal = 1234567;
    data.HeroDictionary.clear();
    for (int u = 1; u <= int(data.UnitName.size()); ++u)
        data.HeroDictionary[std::to_string(u)] = {u % 6, u % 2 ? 10 : 7, 63};
    data.StageProgress = {std::to_string(std::max(0, int(data.StageInfo.size()) - 1)), "321.5"};
}

TEST(LobbyLook, EveryLobbyScreenReadsRightAtEachShape) {
    for (Shape shape : kShapes) {
        SCOPED_TRACE(ShapeName(shape));
        LobbyScreen screen(shape.w, shape.h);
        ASSERT_TRUE(screen.ready());
        screen.Settle();
        DataController& data = screen.data();

        for (bool advanced : {false, true}) {
            const std::string who = advanced ? "advanced" : "new";
            if (advanced) {
                MakeAdvanced(data);
                screen.units().SetHaveUnit();
                screen.units().SetSelectedUnit();
                screen.stages().SetMissonMenu(int(data.StageInfo.size()));
                screen.ui().SetEnabled(false);  // shows the name when enabled again
                screen.ui().SetEnabled(true);
            }
            for (int page : {1, 0, 2}) {
                screen.pages().TabClick(page);
                screen.Settle();
                Look(screen, shape, who + "_page" + std::to_string(page));
                if (page == 2) LookAtUnitPage(screen, shape);
                if (page == 1) continue;
                // The shop's odds list and the last owned units, at the page's end.
                screen.page(page).SetVerticalNormalizedPosition(0);
                screen.Frames(2);
                Look(screen, shape, who + "_page" + std::to_string(page) + "_end");
            }

            if (advanced) {
                // Tier 4, level 7: a level-up price of six digits.
                screen.units().OpenUnitMenu(4);
                screen.Frames(2);
                Look(screen, shape, who + "_unit_levelup");
            }
            screen.units().OpenUnitMenu(advanced ? 5 : 1);
            screen.Frames(2);
            Look(screen, shape, who + "_unit_detail");
            // A refused level-up or upgrade, as a floating message over the detail.
            data.gold = 0;
            screen.Tap(advanced ? "Panels/Unit Status/Box/Upgrade Button"
                                : "Panels/Unit Status/Box/Level Up Button");
            screen.Frames(10);
            Look(screen, shape, who + "_refusal");
            screen.Frames(120);
            screen.Tap("Panels/Unit Status/Box/Selection Button");
            screen.Frames(2);
            Look(screen, shape, who + "_selection");
            screen.Tap("Paged View/Content/Page 2/Content/Selected Grid/Slot 0");
            screen.Frames(2);

            screen.pages().TabClick(1);
            screen.Settle();
            screen.Tap("Paged View/Content/Page 1/Content/Stage List Button");
            screen.Frames(2);
            Look(screen, shape, who + "_stage_list");
            screen.Tap("Panels/Stage List Panel/Box/Stages/Stage 0");
            screen.Frames(2);

            screen.Tap("Top Bar/Setting Button");
            screen.Frames(2);
            Look(screen, shape, who + "_settings");
            screen.Find("Panels/Setting Panel")->SetActive(false);

            screen.ui().OnPurchasePanel(2);
            screen.Frames(2);
            Look(screen, shape, who + "_gold_panel");
            screen.Find("Panels/Purchase Panel")->SetActive(false);
            screen.Frames(2);
        }

        // The phone's back button with no panel open asks whether to quit.
        screen.engine().input.PressKey(kKeyEscape);
        screen.Frames(1);
        screen.engine().input.ReleaseKey(kKeyEscape);
        screen.Frames(2);
        Look(screen, shape, "quit_question");
        screen.Tap("Panels/Quit Question/Box/Stay Button");

        // A box opened in the lobby, once its unit shows.
        std::string error;
        ASSERT_TRUE(ShowScreenPreview(screen.engine(), "random-box:9", error)) << error;
        screen.Frames(80);
        Look(screen, shape, "random_box");
        auto* reveal = screen.engine().FindObjectOfType<RandomBoxUI>();
        ASSERT_NE(reveal, nullptr);
        reveal->OnCloseButton();
        screen.Frames(2);

        ASSERT_TRUE(ShowScreenPreview(screen.engine(), "test-purchase:crystal.100", error))
            << error;
        screen.Frames(2);
        Look(screen, shape, "purchase_dialog");
    }
}

// Each sound switch looks different on and off, not only in its word.
TEST(LobbyLook, TheSoundSwitchesLookApartOnAndOff) {
    LobbyScreen screen;
    ASSERT_TRUE(screen.ready());
    screen.Settle();
    screen.Tap("Top Bar/Setting Button");
    screen.Frames(2);
    for (const char* row : {"Music", "Effects"}) {
        SCOPED_TRACE(row);
        const std::string path = std::string("Panels/Setting Panel/Box/") + row + "/Switch";
        // Off the word, on the switch's face.
        Rect face = screen.Find(path)->GetComponent<RectTransform>()->screenRect();
        const Vec2 spot{face.x + face.width * 0.5f, face.y + face.height * 0.85f};
        const Image* before = TopImageAt(screen.engine(), spot);
        ASSERT_NE(before, nullptr);
        const SpriteRef sprite = before->activeSprite();
        const Color color = before->drawColor();
        screen.Tap(path);
        screen.Frames(2);
        const Image* after = TopImageAt(screen.engine(), spot);
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(after->activeSprite() != sprite || after->drawColor() != color)
            << "the switch looks the same on and off";
        Look(screen, {540, 960}, std::string("settings_") + row + "_off");
        screen.Tap(path);
        screen.Frames(2);
    }
}

// The battle from the lobby's start button: the loading screen, the start, a field crowded by
// the simulator's stress player at 3x, the pause banner and menu, both result panels and the
// reveal of the unit a clear pays.
TEST(BattleLook, EveryBattleScreenReadsRightAtEachShape) {
    for (Shape shape : kShapes) {
        SCOPED_TRACE(ShapeName(shape));
        for (bool clear : {true, false}) {
            LobbyScreen screen(shape.w, shape.h);
            ASSERT_TRUE(screen.ready());
            screen.Settle();
            screen.Tap("Paged View/Content/Page 1/Content/Start Button");
            screen.Frames(80);  // the loading screen has faded in
            if (clear) Look(screen, shape, "loading");
            ASSERT_TRUE(screen.FramesUntil([] { return bool(InGameController::Instance); }, 30));
            InGameController& battle = *InGameController::Instance;
            screen.FramesUntil([&battle] { return battle.gameState; }, 30);
            screen.Frames(90);
            if (clear) Look(screen, shape, "battle_start");

            DeployPolicy player(clear ? Policy::Stress : Policy::Default, 7, 40);
            battle.SetGameSpeed(3);
            for (int i = 0; i < 900; ++i) {
                screen.Frames(1);
                player.Act(screen.engine());
            }
            Look(screen, shape, clear ? "battle_crowded_3x" : "battle_mid_3x");

            auto* controls = screen.engine().FindObjectOfType<BattleTimeControls>();
            ASSERT_NE(controls, nullptr);
            controls->PauseButton();
            screen.Frames(2);
            if (clear) Look(screen, shape, "battle_paused");
            controls->PauseButton();
            screen.engine().input.PressKey(kKeyEscape);
            screen.Frames(1);
            screen.engine().input.ReleaseKey(kKeyEscape);
            screen.Frames(2);
            if (clear) Look(screen, shape, "pause_menu");
            controls->ResumeButton();
            screen.Frames(2);

            if (clear) battle.time = InGameController::kClearTime;
            battle.GameOver();
            screen.Frames(150);  // past the progress bar's animation
            Look(screen, shape, clear ? "result_clear" : "result_failure");
            if (!clear) continue;
            screen.Tap("Game Over Panel/Box/Lobby Button");
            screen.Frames(90);
            Look(screen, shape, "stage_reward");
        }
    }
}

}  // namespace
}  // namespace pk::game::testing
