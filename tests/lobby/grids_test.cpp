// Grids sized from the canvas width: the adaptive grid, the three-across layout and the unit
// page's height.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "game/lobby/custom_layout_script.h"
#include "game/lobby/dynamic_grid.h"
#include "tests/lobby/lobby_screen.h"

namespace pk::game::testing {
namespace {

// A root canvas of the given width (1920 high) with one grid object on it.
struct GridOnCanvas {
    // Builds the canvas first, then the grid as its child. No app draws frames here, so the canvas
    // is given its screen size by hand. The padding of 10 a side and the gaps of 16 enter the cell
    // sizes DynamicGridTest expects: two columns lose 20 + 16 = 36 of the width.
    explicit GridOnCanvas(float canvasWidth, Vec2 gridSize) {
        canvasObject = CreateCanvas(engine);
        canvasObject->GetComponent<Canvas>()->screenSize = {canvasWidth, 1920};
        GameObject* o = CreateUIObject(engine, "Grid", canvasObject);
        auto* rt = o->GetComponent<RectTransform>();
        rt->sizeDelta = gridSize;
        grid = o->AddComponent<GridLayoutGroup>();
        grid->padding = {10, 10, 10, 10};
        grid->spacing = {16, 16};
    }
    Engine engine;
    GameObject* canvasObject = nullptr;
    GridLayoutGroup* grid = nullptr;
};

// SetDynamicGrid writes cellSize within the call, so no frame is stepped. The cells share what
// padding and gaps leave: 12 cells in 5 rows of 3 get (840 - 20 - 2 * 16) / 3 by (560 - 20 - 4 *
// 16) / 5.
TEST(DynamicGridTest, FitsTheCellsIntoTheGridWithinTheCanvasLessTwoHundred) {
    struct Case {
        int cnt;
        float gridWidth;
        Vec2 cell;
    } cases[] = {
        // 4 rows of 2: (840 - 20 - 16) / 2 wide, (560 - 20 - 48) / 4 high.
        {8, 840, {402, 123}},
        // 6 rows wanted, held to 5; 3 columns.
        {12, 840, {788.0f / 3, 476.0f / 5}},
        // 1 row, 1 column: the whole area.
        {1, 840, {820, 540}},
        // A grid wider than 1080 - 200 allows: (880 - 16 - 20) / 2.
        {8, 1000, {422, 123}},
    };
    for (const Case& c : cases) {
        GridOnCanvas setup(1080, {c.gridWidth, 560});
        auto* dynamic = setup.grid->gameObject()->AddComponent<DynamicGrid>();
        // Must come before the call below, which takes its width limit from this canvas.
        dynamic->canvas = setup.canvasObject->GetComponent<RectTransform>();
        dynamic->SetDynamicGrid(c.cnt, 2, 4);
        EXPECT_NEAR(setup.grid->cellSize.x, c.cell.x, 1e-3f) << c.cnt << " in " << c.gridWidth;
        EXPECT_NEAR(setup.grid->cellSize.y, c.cell.y, 1e-3f) << c.cnt << " in " << c.gridWidth;
        // The limit of 1080 - 200 is stored even when the grid is only 840 wide; the cells use the
        // smaller of the two widths.
        EXPECT_FLOAT_EQ(dynamic->originWidth, 880);
        EXPECT_FLOAT_EQ(dynamic->originHeight, 560);
    }
}

// The expected widths are multiples of one unit, (canvas width - 80) / 54: a cell is 14 units, a
// gap 2.5, the padding 3 rounded down. At 864 the unit is 784 / 54 = 14.5185, so the padding of
// 43.56 becomes 43. The cell height is 533 at both widths.
TEST(CustomLayoutScriptTest, ThreeCellsAcrossTheCanvasLessEighty) {
    struct Case {
        float canvasWidth, unit;
        int padding;
        float cellWidth, spacing;
    } cases[] = {
        {1080, 18.518518f, 55, 259.25925f, 46.296295f},
        {864, 14.518518f, 43, 203.25926f, 36.296295f},
    };
    for (const Case& c : cases) {
        GridOnCanvas setup(c.canvasWidth, {c.canvasWidth, 600});
        auto* layout = setup.grid->gameObject()->AddComponent<CustomLayoutScript>();
        layout->canvasRect = setup.canvasObject->GetComponent<RectTransform>();
        // The script fills in the grid during a frame, so canvasRect has to be set before this
        // step.
        setup.engine.Step(1.0f / 60);
        EXPECT_NEAR(layout->widthSize, c.unit, 1e-4f);
        EXPECT_EQ(setup.grid->padding.left, c.padding);
        EXPECT_EQ(setup.grid->padding.top, c.padding);
        EXPECT_EQ(setup.grid->padding.bottom, c.padding);
        EXPECT_NEAR(setup.grid->cellSize.x, c.cellWidth, 1e-3f);
        EXPECT_FLOAT_EQ(setup.grid->cellSize.y, 533);
        EXPECT_NEAR(setup.grid->spacing.x, c.spacing, 1e-3f);
        EXPECT_NEAR(setup.grid->spacing.y, c.spacing, 1e-3f);
    }
}

// Each further row adds 23 units of 15.211267, about 349.86, to the page. Four owned units fill
// one row, 9 to 12 take three rows and the 13th opens a fourth.
TEST(UnitPageTest, CellsFourToARowOfCanvasWidthAndThePageHeightCountsRowsOfFour) {
    LobbyScreen screen;
    ASSERT_TRUE(screen.ready());
    UnitMenu& menu = screen.units();
    // 1080 / 71 units: cells 14 by 20 units, paddings 3 and 5 units rounded down.
    EXPECT_NEAR(menu.widthSize, 15.211267f, 1e-4f);
    EXPECT_NEAR(menu.HaveGridLayout->cellSize.x, 212.95775f, 1e-3f);
    EXPECT_NEAR(menu.HaveGridLayout->cellSize.y, 304.22534f, 1e-3f);
    EXPECT_EQ(menu.HaveGridLayout->padding.left, 45);
    EXPECT_EQ(menu.HaveGridLayout->padding.top, 76);
    EXPECT_EQ(menu.SelectedGridLayout->padding.bottom, 76);

    struct Case {
        int owned;
        float height;
    } cases[] = {{4, 1387.3098f},  {9, 2087.0281f},  {10, 2087.0281f},
                 {11, 2087.0281f}, {12, 2087.0281f}, {13, 2436.8872f}};
    DataController& data = screen.data();
    for (const Case& c : cases) {
        data.HeroDictionary.clear();
        // The keys run "2" to "12", then "1". A 13th key would repeat "2" and leave the count at
        // 12, so it gets a "0" appended and becomes "20".
        for (int n = 1; n <= c.owned; ++n)
            data.HeroDictionary[std::to_string(n % 12 + 1) + (n > 12 ? "0" : "")] = {0, 1, 0};
        menu.SetHaveUnit();
        EXPECT_NEAR(menu.rect->sizeDelta.y, c.height, 0.01f) << c.owned << " units";
        EXPECT_FLOAT_EQ(menu.rect->sizeDelta.x, 0);
    }
}

}  // namespace
}  // namespace pk::game::testing
