// Stage select in the real lobby: the shown stage, its clamps, progress and enemies, and the
// stage list.
#include <gtest/gtest.h>

#include "engine/ui/slider.h"
#include "game/lobby/enemy_unit_cell.h"
#include "tests/lobby/lobby_screen.h"

namespace pk::game::testing {
namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own lobby screen and
// what one test puts into the menu is not carried on by the fixture.
class StageSelectTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running on a lobby that did not load.
    void SetUp() override { ASSERT_TRUE(screen.ready()); }
    MissonMenu& menu() { return screen.stages(); }
    // The default of -1 tells a stage that was never stored from a stored stage 0.
    int storedStage() { return screen.engine().prefs.GetInt(MissonMenu::kStageKey, -1); }

    LobbyScreen screen;
};

TEST_F(StageSelectTest, ANewAccountSeesStageZeroWithNoProgress) {
    EXPECT_EQ(menu().titleText->text, "STAGE 0");
    EXPECT_FLOAT_EQ(menu().progressSlider->value(), 0);
    EXPECT_EQ(menu().progressText->text, "0%");
    EXPECT_EQ(storedStage(), 0);
    // Each row holds the unit number first and its tier second.
    const StageEnemyTable& table = screen.data().StageInfo[0];
    for (size_t i = 0; i < menu().enemyUnitcells.size(); ++i) {
        EnemyUnitCell& cell = *menu().enemyUnitcells[i];
        ASSERT_EQ(cell.gameObject()->activeSelf(), i < table.size()) << "cell " << i;
        // Cells past the last row are inactive and have no row to compare with.
        if (i < table.size()) {
            EXPECT_EQ(cell.unitNum, table[i][0]);
            EXPECT_EQ(cell.tier, table[i][1]);
        }
    }
}

TEST_F(StageSelectTest, TheShownStageIsHeldToTheUnlockedOnesWithItsProgress) {
    // Stage 3 is the highest one open, and 300 reads as half of its progress; the stages below it
    // count as complete.
    screen.data().StageProgress = {"3", "300"};
    struct Case {
        int asked, shown;
        float progress;
        const char* text;
    } cases[] = {{3, 3, 0.5f, "50%"},
                 {1, 1, 1, "100%"},
                 {0, 0, 1, "100%"},
                 {5, 3, 0.5f, "50%"},
                 {2, 2, 1, "100%"}};
    // The order of the cases matters: the last one leaves stage 2 stored, which the check after
    // the loop relies on. Asking for 5 is cut to 3, and the cut value is what gets stored.
    for (const Case& c : cases) {
        menu().SetMissonMenu(c.asked);
        EXPECT_EQ(menu().stageNum, c.shown) << c.asked;
        EXPECT_EQ(storedStage(), c.shown) << c.asked;
        EXPECT_EQ(menu().titleText->text, "STAGE " + std::to_string(c.shown));
        EXPECT_FLOAT_EQ(menu().progressSlider->value(), c.progress) << c.asked;
        EXPECT_EQ(menu().progressText->text, c.text) << c.asked;
    }
    // A stage not open yet: the message, and the stored stage again.
    menu().SetMissonMenu(-1);
    EXPECT_TRUE(screen.Logged("오픈 예정입니다"));
    // This is the 2 stored by the last case, not the highest open stage 3, so the two fallbacks
    // cannot be confused.
    EXPECT_EQ(menu().stageNum, 2);
}

// A stored stage or a progress from the backend that no table has (a hand-edited preference
// file, an old save): the menu opens, as at every start, on a stage it can show.
TEST_F(StageSelectTest, StagesFromOutsideAreHeldToTheTables) {
    const int stages = int(screen.data().StageInfo.size());
    ASSERT_GT(stages, 3);
    struct Case {
        int stored;
        std::string progress;
        int shown, top;
    } cases[] = {
        {-7, "0", 0, 0},
        {-1, "3", 0, 3},
        {2, "-3", 0, 0},
        {1, "abc", 0, 0},
        {5, "3", 3, 3},
        {2, "3", 2, 3},
        {99, "999", stages, stages},
        {-1, "999", 0, stages},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", progress " + c.progress);
        screen.data().StageProgress = {c.progress, "0"};
        screen.engine().prefs.SetInt(MissonMenu::kStageKey, c.stored);
        menu().SetEnabled(false);
        menu().SetEnabled(true);
        EXPECT_EQ(menu().stageNum, c.shown);
        EXPECT_EQ(storedStage(), c.shown);
        EXPECT_EQ(menu().titleText->text, "STAGE " + std::to_string(c.shown));
        if (c.shown < stages) {
            EXPECT_EQ(menu().enemyUnitcells[0]->unitNum, screen.data().StageInfo[c.shown][0][0]);
        }
        menu().OnStageSelectPanel();
        for (int i = 0; i < int(menu().stageList.size()); ++i)
            EXPECT_EQ(menu().stageList[i]->activeSelf(), i <= c.top) << "stage " << i;
    }
    EXPECT_FALSE(screen.Logged("오픈 예정입니다"));
}

TEST_F(StageSelectTest, EnemyCellsFollowTheRowsAndShowTheTierAsStars) {
    DataController& data = screen.data();
    // Two rows: unit 1 at tier 0 and unit 2 at tier 3, so one cell shows no star and the other
    // shows three.
    data.StageInfo[0] = {{1, 0}, {2, 3}};
    menu().SetMissonMenu(0);
    auto& cells = menu().enemyUnitcells;
    EXPECT_TRUE(cells[0]->gameObject()->activeSelf());
    EXPECT_TRUE(cells[1]->gameObject()->activeSelf());
    for (size_t i = 2; i < cells.size(); ++i)
        EXPECT_FALSE(cells[i]->gameObject()->activeSelf()) << i;
    for (int s = 0; s < 5; ++s) {
        EXPECT_FALSE(cells[0]->star[s]->activeSelf()) << s;
        EXPECT_EQ(cells[1]->star[s]->activeSelf(), s < 3) << s;
    }
    // Unit numbers start at 1 and portraits at 0, so unit 2 has portrait 1.
    EXPECT_EQ(cells[1]->portraitImage->sprite, data.UnitPortrait[1]);

    // More rows than cells: only as many as there are cells.
    data.StageInfo[0].assign(9, {4, 1});
    menu().SetMissonMenu(0);
    for (auto& cell : cells)
        EXPECT_TRUE(cell->gameObject()->activeSelf());
}

TEST_F(StageSelectTest, TheStageListShowsTheUnlockedStagesAndEachButtonShowsItsStage) {
    // Set before the list is opened, so that stages 0, 1 and 2 are the ones expected to show.
    screen.data().StageProgress = {"2", "10"};
    screen.Tap("Paged View/Content/Page 1/Content/Stage List Button");
    ASSERT_TRUE(screen.Find("Panels/Stage List Panel")->activeSelf());
    for (size_t i = 0; i < menu().stageList.size(); ++i)
        EXPECT_EQ(menu().stageList[i]->activeSelf(), i <= 2) << "stage " << i;

    screen.Tap("Panels/Stage List Panel/Box/Stages/Stage 1");
    EXPECT_FALSE(screen.Find("Panels/Stage List Panel")->activeSelf());
    // Stage 1 lies below the highest open stage 2, so a menu that jumped to the newest stage would
    // fail here.
    EXPECT_EQ(menu().stageNum, 1);
    EXPECT_EQ(menu().titleText->text, "STAGE 1");

    // Choosing a stage closed the list, so it has to be opened again for the next tap.
    screen.Tap("Paged View/Content/Page 1/Content/Stage List Button");
    screen.Tap("Panels/Stage List Panel/Box/Stages/Coming Soon");
    EXPECT_TRUE(screen.Logged("오픈 예정입니다"));
    // The refused button leaves the stage chosen before it in place.
    EXPECT_EQ(menu().stageNum, 1);
}

}  // namespace
}  // namespace pk::game::testing
