/*
 * Checks where the interface layout puts things, by building small object trees on a canvas,
 * running a frame and comparing the resulting screen rectangles. Lengths set on objects are canvas
 * units, 1920 to the window's height, and the scale factor turns them into pixels; y grows upward
 * from the bottom edge. Tests set their fields first and step the engine before reading results,
 * since a grid, for one, moves its children only in the layout pass. The parameterised tests take
 * rows from case tables that hold input and expected numbers side by side. The last tests use the
 * same trees to check group alpha and draw order.
 */
#include <gtest/gtest.h>

#include "engine/core/template.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/grid_layout_group.h"
#include "tests/ui/ui_fixture.h"

namespace pk::testing {
namespace {

// Each component is checked without stopping at the first mismatch, so a failure shows which of
// the four are off. The tolerance absorbs float rounding from scales such as 1600 / 1920, which
// have no exact binary form.
void ExpectRect(const Rect& expected, const Rect& actual, float tolerance = 1e-3f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.width, actual.width, tolerance);
    EXPECT_NEAR(expected.height, actual.height, tolerance);
}

// The scale is screen.y / 1920 and the width is screen.x over that scale. For 720 x 1600 that is
// 0.8333, and 720 / 0.8333 gives 864 units.
struct ScaleCase {
    Vec2 screen;
    float scale;
    float width;  // canvas units
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

// The height is the fixed side, so a wider window gains canvas units across and never down.
TEST_P(CanvasScale, HeightIs1920UnitsAndWidthFollowsTheWindow) {
    const ScaleCase& c = GetParam();
    Engine engine;
    GameObject* root = CreateCanvas(engine);
    auto* canvas = root->GetComponent<Canvas>();
    // Replaces the size the canvas was created with, so the step below has to work the scale out
    // from this one.
    canvas->screenSize = c.screen;
    GameObject* full = CreateUIObject(engine, "Full", root);
    full->GetComponent<RectTransform>()->StretchToParent();
    engine.Step(1.0f / 60);

    EXPECT_NEAR(c.scale, canvas->scaleFactor(), 1e-5f);
    EXPECT_NEAR(c.width, canvas->size().x, 1e-3f);
    EXPECT_NEAR(1920, canvas->size().y, 1e-3f);
    // The canvas's own rectangle is the whole canvas, anchor-relative size included.
    auto* canvasRect = root->GetComponent<RectTransform>();
    EXPECT_NEAR(c.width, canvasRect->rect().width, 1e-3f);
    // The size delta holds the full width here, not zero, so code that reads it as a plain size
    // gets the canvas width.
    EXPECT_NEAR(c.width, canvasRect->sizeDelta.x, 1e-3f);
    // A stretched child covers the window in pixels.
    ExpectRect({0, 0, c.screen.x, c.screen.y}, full->GetComponent<RectTransform>()->screenRect());
    // Pointer movement in pixels over the scale factor is canvas units.
    EXPECT_NEAR(100, canvas->ScreenToCanvas({100 * c.scale, 0}).x, 1e-3f);
}

TEST(CanvasScreen, ACanvasLaysOutForTheScreenBeforeAnythingIsDrawn) {
    // A run that never draws (the simulator, headless tests) must lay its interface out as the
    // game does, or dragging a card lands the unit elsewhere.
    for (Vec2 screen : {Vec2{540, 960}, Vec2{720, 1600}}) {
        // The screen size is static state, and it has to be set before the canvas is created
        // because the canvas takes its size from it. No step follows, so the checks below see what
        // creation alone has set up.
        Screen::SetSize(int(screen.x), int(screen.y));
        Engine engine;
        auto* canvas = CreateCanvas(engine)->GetComponent<Canvas>();
        // Compared exactly: the whole-number sizes pass through int and back to float without
        // loss.
        EXPECT_EQ(canvas->screenSize, screen);
        EXPECT_NEAR(canvas->scaleFactor(), screen.y / 1920, 1e-6f);
    }
    // The size outlives the engines made above, so it is put back for tests that run later in the
    // same process.
    Screen::SetSize(540, 960);
}

// The first two windows share one shape and differ only in scale, so both are 1080 units wide. The
// third is narrower and the fourth wider for its height. The generated names, such as 720x1600,
// must stay unique, so a second row with the same window size would need another naming scheme.
INSTANTIATE_TEST_SUITE_P(Windows, CanvasScale,
                         ::testing::Values(ScaleCase{{540, 960}, 0.5f, 1080},
                                           ScaleCase{{1080, 1920}, 1.0f, 1080},
                                           ScaleCase{{720, 1600}, 1600.0f / 1920, 864},
                                           ScaleCase{{1200, 1600}, 1600.0f / 1920, 1440}),
                         [](const auto& info) {
                             return std::to_string(int(info.param.screen.x)) + "x" +
                                    std::to_string(int(info.param.screen.y));
                         });

// Anchors and pivot are fractions, of the parent and of the object itself; anchoredPosition and
// sizeDelta are canvas units. Only the expected rectangle is in pixels, so its numbers are half of
// those worked out in units.
struct RectCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expectedPixels;  // on a 540 x 960 window (half scale)
};

// UiTest is already a gtest fixture, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class RectLayout : public UiTest, public ::testing::WithParamInterface<RectCase> {
  protected:
    RectLayout() : UiTest({540, 960}) {}
};

TEST_P(RectLayout, AnchorsPivotAndSizeGiveTheScreenRectangle) {
    const RectCase& c = GetParam();
    auto* rt = CreateUIObject(engine, c.name, canvasObject)->GetComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchoredPosition;
    rt->sizeDelta = c.sizeDelta;
    // Code may need a rectangle in the same frame it creates an object, so the frame computed on
    // demand must match what the pass produces later.
    Rect before = rt->ComputeFrame().screenRect();  // computed before any layout pass
    Frames(1);

    ExpectRect(c.expectedPixels, rt->screenRect());
    ExpectRect(c.expectedPixels, before);
    // The object's world position is its pivot in pixels.
    Vec2 pivot{c.expectedPixels.x + c.pivot.x * c.expectedPixels.width,
               c.expectedPixels.y + c.pivot.y * c.expectedPixels.height};
    EXPECT_NEAR(pivot.x, rt->gameObject()->position().x, 1e-3f);
    EXPECT_NEAR(pivot.y, rt->gameObject()->position().y, 1e-3f);
    // rect() is in canvas units, two to the pixel at this scale.
    EXPECT_NEAR(c.expectedPixels.width * 2, rt->rect().width, 1e-3f);
}

// Where the anchors coincide on an axis, sizeDelta is the size; where they are apart, it is added
// to the distance between them. For bottomBar the width is 1080 - 200 = 880 units and the pivot
// lies at (540, 100), so the left edge is 540 - 440 = 100; halved, that gives {50, 50, 440, 75}.
// For topLeft the pivot is the upper left corner at (50, 1920 - 60), so the bottom is 1860 - 200 =
// 1660 units, or 830 pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(
        RectCase{"centred",
                 {0.5f, 0.5f},
                 {0.5f, 0.5f},
                 {0.5f, 0.5f},
                 {0, 0},
                 {200, 100},
                 {220, 455, 100, 50}},
        RectCase{"topLeft", {0, 1}, {0, 1}, {0, 1}, {50, -60}, {300, 200}, {25, 830, 150, 100}},
        RectCase{"bottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {-200, 150}, {50, 50, 440, 75}},
        RectCase{
            "rightEdge", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {100, 100}, {480, 455, 50, 50}},
        RectCase{
            "stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60}, {5, 10, 520, 930}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, CornerOffsetsAndScaleNest) {
    canvas->screenSize = {540, 960};
    auto* panel = CreateUIObject(engine, "Panel", canvasObject)->GetComponent<RectTransform>();
    panel->sizeDelta = {400, 200};  // centred on the canvas
    // The scale applies to the panel's drawn size and to its children, while its sizeDelta stays
    // 400 x 200.
    panel->gameObject()->localScale = {2, 2};
    auto* inner =
        CreateUIObject(engine, "Inner", panel->gameObject())->GetComponent<RectTransform>();
    inner->anchorMin = {0, 0};
    inner->anchorMax = {1, 1};
    // Offsets run from each anchor to the matching corner, so an inset from the upper right is
    // negative. The inner size becomes 400 - 10 - 30 = 360 by 200 - 20 - 40 = 140.
    inner->SetOffsetMin({10, 20});
    inner->SetOffsetMax({-30, -40});
    // Read back before a frame has run, so the offsets have to follow from the stored fields
    // alone.
    EXPECT_NEAR(10, inner->offsetMin().x, 1e-4f);
    EXPECT_NEAR(20, inner->offsetMin().y, 1e-4f);
    EXPECT_NEAR(-30, inner->offsetMax().x, 1e-4f);
    EXPECT_NEAR(-40, inner->offsetMax().y, 1e-4f);
    Frames(1);

    // Panel: 800 x 400 units about the centre (540, 960), i.e. 400 x 200 pixels about (270, 480).
    ExpectRect({70, 380, 400, 200}, panel->screenRect());
    // Inner: 360 x 140 of the panel's units, each worth one pixel here.
    ExpectRect({80, 400, 360, 140}, inner->screenRect());
    // The width in local units leaves out the panel's scale of 2 and the canvas's scale of 0.5.
    EXPECT_NEAR(360, inner->rect().width, 1e-3f);
}

TEST_F(UiTest, InstantiatedAtAPixelPositionLandsThereAndFollowsScreenPositions) {
    canvas->screenSize = {540, 960};
    Frames(1);
    // The root is built with no parent and goes under the canvas only through the Instantiate
    // call, so the pixel position has to be converted to an anchored position for that parent.
    Template bar{"HP Bar", [](Engine& e) {
                     GameObject* root = CreateUIObject(e, "HP Bar", nullptr);
                     auto* rt = root->GetComponent<RectTransform>();
                     rt->anchorMin = rt->anchorMax = {0, 0};
                     rt->pivot = {0.5f, 0};
                     rt->anchoredPosition = {37, 41};  // the template's own place is overridden
                     rt->sizeDelta = {120, 20};
                     GameObject* fill = CreateUIObject(e, "Fill", root);
                     fill->GetComponent<RectTransform>()->StretchToParent();
                     fill->AddComponent<Image>();
                     return root;
                 }};
    GameObject* clone = engine.Instantiate(bar, Vec2{100, 200}, 0, canvasObject);
    auto* rt = clone->GetComponent<RectTransform>();
    auto* fill = clone->FindChild("Fill")->GetComponent<Image>();
    Frames(1);
    EXPECT_NEAR(100, clone->position().x, 1e-3f);
    EXPECT_NEAR(200, clone->position().y, 1e-3f);
    // 120 x 20 units are 60 x 10 pixels. The pivot is at the middle of the bottom edge, so the
    // left is 100 - 30 = 70 and the bottom is 200 itself.
    ExpectRect({70, 200, 60, 10}, rt->screenRect());
    ExpectRect({70, 200, 60, 10}, fill->screenRect());

    // Following a unit: a new pixel position every frame, by either way of setting it.
    for (int i = 1; i <= 3; ++i) {
        // The targets are (125, 190), (150, 180) and (175, 170). The two setters take turns, so
        // each also has to override a place left by the other.
        Vec2 target{100.0f + 25 * i, 200.0f - 10 * i};
        if (i % 2)
            rt->SetScreenPosition(target);
        else
            clone->SetPosition(target);
        Frames(1);
        EXPECT_NEAR(target.x, clone->position().x, 1e-3f) << i;
        EXPECT_NEAR(target.y, clone->position().y, 1e-3f) << i;
        // The fill is checked rather than the root because it gets its rectangle from the parent,
        // which shows that the move reached the children in the same frame.
        ExpectRect({target.x - 30, target.y, 60, 10}, fill->screenRect());
    }
    // Untouched for a frame, it stays.
    Vec2 last = clone->position();
    // Two passes with no new position would show a drift or a jump back to an older anchored
    // position.
    Frames(2);
    EXPECT_NEAR(last.x, clone->position().x, 1e-3f);
    EXPECT_NEAR(last.y, clone->position().y, 1e-3f);
}

// Columns and rows in cells count from the upper left whichever corner the grid starts from, so
// the expected rectangle has one formula for each case.
struct GridCase {
    const char* name;
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Axis axis;
    GridLayoutGroup::Constraint constraint;
    int constraintCount;
    TextAnchor alignment;
    float startX, startY;  // where cell (0, 0) begins, from the left and the top
    int cells[3][2];       // column and row of each child
};

class GridLayout : public UiTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridLayout, CellsFillRowsWithPaddingAndSpacing) {
    const GridCase& c = GetParam();
    RectTransform* gridRect = Place(canvasObject, "Grid", {0, 0, 240, 500});
    auto* grid = gridRect->gameObject()->AddComponent<GridLayoutGroup>();
    // In the order left, right, top, bottom: the cells start 5 from the left and 3 from the top.
    grid->padding = {5, 7, 3, 4};
    grid->cellSize = {100, 50};
    grid->spacing = {10, 20};
    grid->startCorner = c.corner;
    grid->startAxis = c.axis;
    grid->constraint = c.constraint;
    grid->constraintCount = c.constraintCount;
    grid->childAlignment = c.alignment;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(
            CreateUIObject(engine, "Cell", gridRect->gameObject())->GetComponent<RectTransform>());
    // Added after the three cells, so it takes none of their places in the sibling order.
    CreateUIObject(engine, "Hidden", gridRect->gameObject())->SetActive(false);
    Frames(1);

    for (int i = 0; i < 3; ++i) {
        // A column is 100 + 10 units from the next and a row 50 + 20.
        float left = c.startX + 110 * c.cells[i][0];
        float top = c.startY + 70 * c.cells[i][1];
        SCOPED_TRACE(i);
        // Turns a distance from the top into a bottom edge within the 500-unit grid. In the rows
        // case the third child has top 3 + 70 = 73, so its bottom is 500 - 73 - 50 = 377.
        ExpectRect({left, 500 - top - 50, 100, 50}, cells[i]->screenRect());
    }
}

using Corner = GridLayoutGroup::Corner;
using GAxis = GridLayoutGroup::Axis;
using Constraint = GridLayoutGroup::Constraint;
// The start corner changes only the order of filling: with UpperLeft alignment the block of cells
// still begins at (5, 3), and fromRight puts the first child in column 1. In columnsFirst two
// children fill column 0 before the third opens column 1. In threeColumns the fixed count wins
// over the width: three cells need 320 units where 228 are free, and they still share one row. In
// centred half of each leftover is added to the padding: 5 + 9 = 14 and 3 + 186.5 = 189.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridLayout,
    ::testing::Values(
        // 240 wide: two 100-unit cells and a 10-unit gap fit inside 5 + 7 padding.
        GridCase{"rows",
                 Corner::UpperLeft,
                 GAxis::Horizontal,
                 Constraint::Flexible,
                 0,
                 TextAnchor::UpperLeft,
                 5,
                 3,
                 {{0, 0}, {1, 0}, {0, 1}}},
        GridCase{"fromRight",
                 Corner::UpperRight,
                 GAxis::Horizontal,
                 Constraint::Flexible,
                 0,
                 TextAnchor::UpperLeft,
                 5,
                 3,
                 {{1, 0}, {0, 0}, {1, 1}}},
        GridCase{"fromBottom",
                 Corner::LowerLeft,
                 GAxis::Horizontal,
                 Constraint::Flexible,
                 0,
                 TextAnchor::UpperLeft,
                 5,
                 3,
                 {{0, 1}, {1, 1}, {0, 0}}},
        GridCase{"columnsFirst",
                 Corner::UpperLeft,
                 GAxis::Vertical,
                 Constraint::FixedRowCount,
                 2,
                 TextAnchor::UpperLeft,
                 5,
                 3,
                 {{0, 0}, {0, 1}, {1, 0}}},
        GridCase{"threeColumns",
                 Corner::UpperLeft,
                 GAxis::Horizontal,
                 Constraint::FixedColumnCount,
                 3,
                 TextAnchor::UpperLeft,
                 5,
                 3,
                 {{0, 0}, {1, 0}, {2, 0}}},
        // Leftover space (18 across, 373 down) is split evenly around the cells.
        GridCase{"centred",
                 Corner::UpperLeft,
                 GAxis::Horizontal,
                 Constraint::Flexible,
                 0,
                 TextAnchor::MiddleCenter,
                 14,
                 189.5f,
                 {{0, 0}, {1, 0}, {0, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, GridChangesTakeEffectAtTheNextLayoutPass) {
    RectTransform* gridRect = Place(canvasObject, "Grid", {0, 0, 400, 400});
    auto* grid = gridRect->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 100};
    auto* first =
        CreateUIObject(engine, "A", gridRect->gameObject())->GetComponent<RectTransform>();
    auto* second =
        CreateUIObject(engine, "B", gridRect->gameObject())->GetComponent<RectTransform>();
    Frames(1);
    // With the default spacing the second cell touches the first, and the top row's bottom edge is
    // 400 - 100 = 300.
    ExpectRect({100, 300, 100, 100}, second->screenRect());

    grid->cellSize = {50, 80};
    grid->spacing = {4, 0};
    grid->padding.left = 10;
    EXPECT_EQ(100, second->sizeDelta.x);  // nothing moves until the pass
    Frames(1);
    ExpectRect({10, 320, 50, 80}, first->screenRect());
    // The left edge is 10 of padding, one 50-unit cell and a gap of 4, which makes 64.
    ExpectRect({64, 320, 50, 80}, second->screenRect());

    // A child placed by code still goes where the grid puts it.
    second->SetScreenPosition({300, 30});
    Frames(1);
    ExpectRect({64, 320, 50, 80}, second->screenRect());
}

// The expected value is the image's own alpha of 0.5 times the alpha of the groups that count.
struct AlphaCase {
    const char* name;
    bool innerIgnoresParents;
    bool innerEnabled;
    float expected;
};

class GroupAlpha : public UiTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(GroupAlpha, GroupsMultiplyTheirChildrensAlpha) {
    const AlphaCase& c = GetParam();
    RectTransform* outer = Place(canvasObject, "Outer", {0, 0, 500, 500});
    outer->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* inner = Place(outer->gameObject(), "Inner", {0, 0, 500, 500});
    auto* group = inner->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0.4f;
    group->ignoreParentGroups = c.innerIgnoresParents;
    group->SetEnabled(c.innerEnabled);
    auto* image =
        Place(inner->gameObject(), "Image", {0, 0, 10, 10})->gameObject()->AddComponent<Image>();
    image->color.a = 0.5f;
    Frames(1);
    EXPECT_NEAR(c.expected, image->effectiveAlpha(), 1e-5f);
    EXPECT_NEAR(c.expected, image->drawColor().a, 1e-5f);
    // The group state leaves out the image's own colour, so dividing by its 0.5 gives the product
    // of the groups alone: 0.1 / 0.5 = 0.2 for the nested case.
    EXPECT_NEAR(c.expected / 0.5f, CanvasGroup::StateOf(image->gameObject()).alpha, 1e-5f);
}

// Nested is 0.5 * 0.4 * 0.5 = 0.1. Ignoring parents drops the outer 0.5 and gives 0.4 * 0.5 = 0.2.
// A disabled group drops only its own factor, so the outer one still applies: 0.5 * 0.5 = 0.25.
INSTANTIATE_TEST_SUITE_P(Cases, GroupAlpha,
                         ::testing::Values(AlphaCase{"nested", false, true, 0.1f},
                                           AlphaCase{"ignoresParents", true, true, 0.2f},
                                           AlphaCase{"disabledGroup", false, false, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A parent comes before its children and siblings follow in order, so what is later in the list is
// drawn over what is earlier.
TEST_F(UiTest, DrawListIsHierarchyOrderAndSkipsInactiveObjects) {
    auto* a = Place(canvasObject, "A", {0, 0, 10, 10})->gameObject()->AddComponent<Image>();
    RectTransform* b = Place(canvasObject, "B", {0, 0, 10, 10});
    auto* bImage = b->gameObject()->AddComponent<Image>();
    auto* bChild = Place(b->gameObject(), "B1", {0, 0, 5, 5})->gameObject()->AddComponent<Image>();
    auto* c = Place(canvasObject, "C", {0, 0, 10, 10})->gameObject()->AddComponent<Image>();
    GameObject* hidden = Place(canvasObject, "Hidden", {0, 0, 10, 10})->gameObject();
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
    Frames(1);
    std::vector<Graphic*> order;
    for (auto& g : canvas->drawList())
        order.push_back(g.get());
    // Comparing whole vectors also catches an extra entry, such as the hidden image.
    EXPECT_EQ((std::vector<Graphic*>{a, bImage, bChild, c}), order);

    // Moving B has to carry its child along: B1 stays directly after B, and C moves ahead of both.
    b->gameObject()->SetAsLastSibling();
    Frames(1);
    order.clear();
    for (auto& g : canvas->drawList())
        order.push_back(g.get());
    EXPECT_EQ((std::vector<Graphic*>{a, c, bImage, bChild}), order);
}

}  // namespace
}  // namespace pk::testing
