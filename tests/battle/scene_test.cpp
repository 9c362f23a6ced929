// The battle scene as the game builds it, run headless: its named objects, its templates, the
// launch data of a battle opened without login, and a short battle.
#include <gtest/gtest.h>

#include "apps/shared/game_backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/battle/edge_markers.h"
#include "game/battle/enemy_controller.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/hero_panel_ui.h"
#include "game/battle/hit_feedback.h"
#include "game/battle/hp_slider.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/projectile_pool.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"
#include "game/battle/wave_indicator.h"
#include "game/content/unit_kinds.h"
#include "game/data/data_controller.h"
#include "game/scenes/game_scenes.h"
#include "tests/support/launch_wait.h"

namespace pk::game {
namespace {

struct SceneRun {
    explicit SceneRun(LaunchOptions launch = {}, uint64_t seed = 3) : engine({seed, ""}) {
        log::SetStderr(false);
        launch.scene = "InGame";
        launch.backend = app::GameBackend("");
        auto up = RegisterGameScenes(engine, launch);
        EXPECT_TRUE(engine.scenes.LoadScene("InGame"));
        EXPECT_TRUE(pk::test::StepUntilLaunched(engine, *up)) << up->error;
        engine.Step(1.0f / 60);
    }
    InGameController& battle() { return *InGameController::Instance; }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60)
            engine.Step(1.0f / 60);
    }
    Engine engine;
};

TEST(BattleScene, NamedObjectsAndStartingState) {
    SceneRun run;
    InGameController& b = run.battle();
    EXPECT_TRUE(b.gameState);
    GameObject* player = run.engine.Find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(b.player.get(), player);
    ASSERT_EQ(b.friendlyList.size(), 1u);
    EXPECT_EQ(b.friendlyList[0].get(), player);
    // The base carries a Unit and a Stat like a fighter, but this state and the number 999 set it
    // apart from the units of the tables.
    EXPECT_EQ(player->GetComponent<Unit>()->state, UnitState::isNotUnit);
    EXPECT_EQ(player->GetComponent<Stat>()->no, 999);
    EXPECT_EQ(player->GetComponent<Stat>()->currentHP, player->GetComponent<Stat>()->hp);
    EXPECT_NE(run.engine.Find("Player Team"), nullptr);
    GameObject* canvas = run.engine.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->tag, "Canvas");
    GameObject* floating = run.engine.Find("Floating Text");
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->IsChildOf(canvas));
    ASSERT_TRUE(b.gameOverPanel);
    EXPECT_FALSE(b.gameOverPanel->activeSelf());
    EXPECT_TRUE(b.friendlyHPBar);
    EXPECT_TRUE(b.enemyHPBar);
    EXPECT_TRUE(b.enemyController);
    // Enemies are placed under the spawner's object and friendly units under the team, so the two
    // must be different objects.
    EXPECT_NE(b.enemyController->gameObject()->name, "Player Team");
    EXPECT_EQ(ProjectilePool::Instance->poolingObjectQueue.size(), 30u);
    EXPECT_TRUE(player->GetComponent<Unit>()->hpBarSlider) << "the base has its bar";
}

TEST(BattleScene, UnitTemplatesCarryTheirNumberAndFightingStyle) {
    SceneRun run;
    DataController& data = *DataController::Instance;
    ASSERT_EQ(data.UnitList.size(), 12u);
    ASSERT_EQ(data.UnitPortrait.size(), 12u);
    EXPECT_EQ(data.maxStage, 9);
    GameObject* team = run.engine.Find("Player Team");
    for (int n = 1; n <= 12; ++n) {
        // Units count from 1 and the list from 0, so unit n is element n - 1.
        const Template& t = data.UnitList[n - 1];
        // The template's name ends in three digits. An instance gets "(Clone)" appended, which
        // puts the digits ten characters before the end, where Stat reads them.
        EXPECT_EQ(std::stoi(t.name.substr(t.name.size() - 3)), n);
        // The parent matters: placed under the team, the unit has to come out as friendly.
        GameObject* o = run.engine.Instantiate(t, {2, 2}, 0, team);
        EXPECT_EQ(o->GetComponent<Stat>()->no, n);
        EXPECT_TRUE(o->GetComponent<Stat>()->isFriendly);
        EXPECT_EQ(int(o->GetComponent<Unit>()->attackType), DefaultAttackType(n));
        EXPECT_EQ(o->GetComponent<Unit>()->projectileType, DefaultProjectileType(n));
        run.engine.Destroy(o);
    }
}

TEST(BattleScene, LaunchDataIsTheNewPlayerOrTheFormationAsked) {
    {
        // The inner block destroys this scene before the second one is built, because both use the
        // same Instance pointers.
        SceneRun run;
        DataController& data = *DataController::Instance;
        EXPECT_EQ(data.selectedUnit[0], (FormationRow{1, 0, 1}));
        EXPECT_EQ(data.selectedUnit[1], (FormationRow{3, 0, 1}));
        // An empty slot is all zeros. It gets no record, so five slots with one empty give four
        // entries in HeroDictionary.
        EXPECT_EQ(data.selectedUnit[2], (FormationRow{0, 0, 0}));
        EXPECT_EQ(data.selectedUnit[3], (FormationRow{4, 0, 1}));
        EXPECT_EQ(data.selectedUnit[4], (FormationRow{6, 0, 1}));
        EXPECT_EQ(data.HeroDictionary.size(), 4u);
        EXPECT_EQ(data.StageInfo.size(), 10u);
        EXPECT_EQ(data.UnitStat.size(), 12u);
        EXPECT_EQ(data.UnitName[0], "검사");
    }
    LaunchOptions launch;
    launch.stage = 4;
    // Slots are split by commas, and each is unit:tier:level. "11:1:3" becomes the row {11, 1, 3}
    // and, under the key "11", the record {1, 3, 0}.
    launch.formation = "5:2:7,11:1:3";
    SceneRun run(launch);
    DataController& data = *DataController::Instance;
    EXPECT_EQ(data.stage, 4);
    EXPECT_EQ(run.battle().stage, 4);
    EXPECT_EQ(data.selectedUnit[0], (FormationRow{5, 2, 7}));
    EXPECT_EQ(data.selectedUnit[1], (FormationRow{11, 1, 3}));
    EXPECT_EQ(data.HeroDictionary["11"], (HeroRecord{1, 3, 0}));
    EXPECT_EQ(run.battle().enemyUnitInfo, data.StageInfo[4]);
}

TEST(BattleScene, StageBeyondTheTablesNeverStarts) {
    LaunchOptions launch;
    // There are ten tables, 0 to 9, so 10 is the first index beyond them.
    launch.stage = 10;
    SceneRun run(launch);
    EXPECT_FALSE(run.battle().gameState);
    // The first wave is announced for three seconds after the start, so five seconds would show
    // enemies if the battle had begun.
    run.Run(5);
    EXPECT_EQ(run.battle().time, 0);
    EXPECT_TRUE(run.battle().enemyList.empty());
}

TEST(BattleScene, TheBaseHoldsTheFirstWavesAndEarnsTheBounty) {
    SceneRun run;
    InGameController& b = run.battle();
    // Nothing is deployed in this time, so the kills counted below are the base's own.
    run.Run(30);
    EXPECT_TRUE(b.gameState);
    EXPECT_GT(b.killedEnemiesCount, 0);
    EXPECT_GT(b.ingameGold, 50);
    for (const Ref<GameObject>& e : b.enemyList) {
        // A killed enemy has to leave the list before its object is destroyed, so no entry may be
        // empty.
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->GetComponent<Unit>()->hpBarSlider) << "every enemy has its bar";
        EXPECT_FALSE(e->GetComponent<Stat>()->isFriendly);
    }
}

// Flashes and puffs only look: the same battle with them switched off ends the same.
TEST(BattleScene, HitFeedbackNeverChangesTheBattle) {
    struct Outcome {
        int kills = 0, gold = 0;
        float keepHP = 0;
        std::vector<Vec2> enemies;
        int puffs = 0;
    };
    // Plays one whole battle from the same seed and copies the outcome out by value, since the
    // scene and its objects are gone when the call returns.
    auto play = [](bool feedback) {
        SceneRun run({}, 11);
        Outcome o;
        // 60 frames a second for 45 seconds, 2700 frames in all.
        for (int frame = 0; frame < 60 * 45; ++frame) {
            // Looked up anew each frame, because feedback components can appear while the battle
            // goes on; switching them off once at the start would miss those.
            for (HitFeedback* h : run.engine.FindObjectsOfType<HitFeedback>())
                if (!feedback) h->SetEnabled(false);
            run.engine.Step(1.0f / 60);
            // Adds 1 for a frame that has at least one puff, so this counts frames and not puffs.
            // It only has to tell some from none.
            o.puffs += run.engine.Find("Puff") != nullptr;
        }
        InGameController& b = run.battle();
        o.kills = b.killedEnemiesCount;
        o.gold = b.ingameGold;
        o.keepHP = b.player->GetComponent<Stat>()->currentHP;
        for (const Ref<GameObject>& e : b.enemyList)
            o.enemies.push_back(e->position());
        return o;
    };
    Outcome with = play(true), without = play(false);
    EXPECT_GT(with.kills, 0);
    EXPECT_GT(with.puffs, 0) << "the battle with feedback showed no puff";
    EXPECT_EQ(without.puffs, 0);
    // The comparisons are exact, floats included: both runs have to do the same arithmetic in the
    // same order. Feedback that moved a body or drew from the battle's random numbers could make
    // them drift apart.
    EXPECT_EQ(with.kills, without.kills);
    EXPECT_EQ(with.gold, without.gold);
    EXPECT_EQ(with.keepHP, without.keepHP);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(with.enemies.size(), without.enemies.size());
    for (size_t i = 0; i < with.enemies.size(); ++i)
        EXPECT_EQ(with.enemies[i], without.enemies[i]) << i;
}

// A marker lies where the line from the centre to the point crosses the border. For (700, 900) the
// offset is (400, 400); the right border, 200 away, is reached at half of it, before the top
// border 300 away, which gives (500, 700). A point inside the area gets no marker.
TEST(EdgeMarkers, AMarkerSitsOnTheBorderTowardsThePointAndPointsItsWay) {
    const Rect area{100, 200, 400, 600};  // centre (300, 500)
    struct Case {
        Vec2 point;
        bool shown;
        Vec2 at;
        // Counts eighths of a turn counter-clockwise from east: 0 east, 1 north-east, 2 north, 4
        // west, 6 south.
        int arrow;
    } cases[] = {
        {{300, 500}, false, {}, 0},          // the middle
        {{499, 799}, false, {}, 0},          // just inside a corner
        {{900, 500}, true, {500, 500}, 0},   // east
        {{300, 2000}, true, {300, 800}, 2},  // north, on the top border
        {{-500, 500}, true, {100, 500}, 4},  // west
        {{300, -100}, true, {300, 200}, 6},  // south
        {{700, 900}, true, {500, 700}, 1},   // north-east, on the right border
        {{-100, 100}, true, {100, 300}, 5},  // south-west, on the left border
    };
    for (const Case& c : cases) {
        Vec2 at;
        // No direction has this value, so an arrow that Place left unset would fail the
        // comparison.
        int arrow = -1;
        ASSERT_EQ(EdgeMarkers::Place(area, c.point, at, arrow), c.shown)
            << c.point.x << "," << c.point.y;
        // For a point in view the place and the arrow carry no meaning, so they are not compared.
        if (!c.shown) continue;
        EXPECT_NEAR(at.x, c.at.x, 1e-3f) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(at.y, c.at.y, 1e-3f) << c.point.x << "," << c.point.y;
        EXPECT_EQ(arrow, c.arrow) << c.point.x << "," << c.point.y;
    }
}

TEST(BattleScene, EnemiesOutOfViewGetEdgeMarkersAndWavesAreAnnounced) {
    SceneRun run;
    auto* markers = run.engine.FindObjectOfType<EdgeMarkers>();
    auto* waves = run.engine.FindObjectOfType<WaveIndicator>();
    ASSERT_NE(markers, nullptr);
    ASSERT_NE(waves, nullptr);
    EXPECT_EQ(waves->nextWaveText->text, "다음 웨이브 3초");
    EXPECT_FALSE(waves->banner->activeSelf());
    InGameController& b = run.battle();
    // Stops within about a tenth of a second of the first wave's arrival, while its banner is
    // still up.
    while (b.enemyList.empty())
        run.Run(0.1f);
    // Gives the banner and the markers a few more frames to take in the enemies that have just
    // appeared.
    run.Run(0.05f);
    EXPECT_TRUE(waves->banner->activeSelf()) << "the first wave came without its banner";
    EXPECT_EQ(waves->bannerText->text, "웨이브 1");
    // The first wave stands on the field's edges, beyond a view of the keep.
    EXPECT_EQ(markers->shown(), int(b.enemyList.size()));
    // The markers in use are the first ones in the list, so indices below shown() have to be
    // active.
    for (int i = 0; i < markers->shown(); ++i)
        EXPECT_TRUE(markers->markers()[i]->gameObject()->activeSelf());
    // Looking at one enemy takes its marker away.
    Camera* cam = Camera::main();
    GameObject* first = b.enemyList[0].get();
    cam->gameObject()->SetPosition(first->position());
    run.Run(1.0f / 60);
    // Less than, and not exactly one fewer, because other enemies near this one may come into view
    // with it.
    EXPECT_LT(markers->shown(), int(b.enemyList.size()));
    // The banner was already up before this wait, so a full banner time from here must outlast it.
    run.Run(WaveIndicator::kBannerSeconds);
    EXPECT_FALSE(waves->banner->activeSelf()) << "the banner stays";
}

TEST(BattleScene, TheEndTakesTheEnemiesBarsWithThem) {
    SceneRun run;
    InGameController& b = run.battle();
    run.Run(20);
    ASSERT_FALSE(b.enemyList.empty());
    // A Ref turns empty when its object is destroyed, so these can still be asked after the bars
    // are gone; plain pointers could not.
    std::vector<Ref<HPSlider>> bars;
    for (const Ref<GameObject>& e : b.enemyList)
        bars.push_back(e->GetComponent<Unit>()->hpBarSlider);
    int kills = b.killedEnemiesCount;
    b.GameOver();
    // Destroyed objects disappear when a frame is stepped, so the bars are checked a few frames
    // after the end.
    run.Run(0.1f);
    EXPECT_TRUE(b.enemyList.empty());
    EXPECT_EQ(b.killedEnemiesCount, kills) << "the clear-out pays no kills";
    for (const Ref<HPSlider>& bar : bars)
        EXPECT_FALSE(bar) << "an enemy's bar outlived it";
}

TEST(BattleScene, TheCardRowFitsScreensNarrowerThanNineBySixteen) {
    struct Case {
        Vec2 screen;
    };
    // The first size is exactly 9:16, a ratio of 0.5625; the others are narrower, 0.45 and about
    // 0.43.
    for (Case c : {Case{{540, 960}}, Case{{720, 1600}}, Case{{600, 1400}}}) {
        SCOPED_TRACE(c.screen.x);
        SceneRun run;
        Canvas* canvas = run.engine.Find("Canvas")->GetComponent<Canvas>();
        canvas->screenSize = c.screen;
        // The layout takes up the new size when frames are stepped, so the rectangles are read
        // only after this.
        run.Run(0.1f);
        HeroPanelUI* panel = run.engine.FindObjectOfType<HeroPanelUI>();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->backImages.size(), 4u);
        for (const Ref<GameObject>& slot : panel->backImages) {
            Rect r = slot->GetComponent<RectTransform>()->screenRect();
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.xMax(), c.screen.x);
            // The row must not fit merely by shrinking: on a screen 720 wide a card has to be
            // wider than 90.
            EXPECT_GT(r.width, c.screen.x / 8) << "cards stay a usable size";
        }
    }
}

TEST(BattleScene, RewardWithoutKillsOnTheFirstStageIsExactlyOneHundred) {
    for (bool clear : {false, true}) {
        SceneRun run;
        InGameController& b = run.battle();
        // At 600 the end counts as a clear; without this the clock is still near zero and it
        // counts as a failure.
        if (clear) b.time = 600;
        b.GameOver();
        ASSERT_TRUE(b.gameOver);
        // Both outcomes pay the same because r is multiplied by zero kills and the first stage's
        // factor is 1, which leaves the flat 100.
        EXPECT_EQ(b.gameOver->gold, 100) << (clear ? "clear" : "failure");
        EXPECT_EQ(b.gameOver->stage, 0);
        EXPECT_TRUE(b.gameOverPanel->activeSelf());
    }
}

}  // namespace
}  // namespace pk::game
