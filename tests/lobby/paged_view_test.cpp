// The lobby's paged view in the real scene: tab easing, the half-page and flick rules, the
// page bands, side pages opening at their top and the first-movement rule of nested scrolling.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "game/data/random_box_ui.h"
#include "game/scenes/screen_preview.h"
#include "tests/lobby/lobby_screen.h"

namespace pk::game::testing {
namespace {

class PagedViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ready());
        screen.Settle();
    }
    float bar() { return screen.pages().scrollbar->value(); }
    void SelectPage(int n) {
        screen.pages().TabClick(n);
        screen.Settle();
    }
    // The middle of the paged view, in pixels.
    Vec2 middle() { return LobbyScreen::Middle(screen.Find("Paged View")); }

    LobbyScreen screen;
};

TEST_F(PagedViewTest, OpensOnTheMiddlePageAndEasesATabChoiceByAFixedSharePerFrame) {
    EXPECT_EQ(screen.pages().targetIndex, 1);
    EXPECT_NEAR(bar(), 0.5f, 1e-4f);

    // The click lands before the frame's updates: that frame already moves 0.35 of the way.
    screen.Tap("Tab Bar/Unit Tab");
    EXPECT_NEAR(bar(), 0.675f, 1e-5f);
    screen.Frames(1);
    EXPECT_NEAR(bar(), 0.78875f, 1e-5f);
    screen.Frames(30);
    EXPECT_NEAR(bar(), 1.0f, 1e-4f);

    const float width = screen.pages().widthSize;
    EXPECT_FLOAT_EQ(width, 1080);  // the canvas is 1080 wide at 9:16
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(screen.pages().buttonRect[i]->rect().width, (i == 2 ? 0.4f : 0.3f) * width,
                    1e-3f)
            << "tab " << i;
}

TEST_F(PagedViewTest, ADragEndsOnThePageUnderTheBarOrTurnsOnePageOnAFlick) {
    struct Case {
        int from;
        float barAtEnd;
        float lastDx;  // pixels
        int lands;
    } cases[] = {
        {1, 0.3f, 0, 1},   {1, 0.3f, 8, 1},    {1, 0.3f, -8, 1},  {1, 0.3f, 9, 0},
        {1, 0.3f, -9, 2},  {1, 0.2f, 0, 0},    {1, 0.2f, -40, 0}, {1, 0.8f, 40, 2},
        {0, 0.05f, 40, 0}, {2, 0.95f, -40, 2}, {0, 0.1f, -12, 1}, {2, 0.9f, 12, 1},
    };
    NestedScrollManager& pages = screen.pages();
    for (const Case& c : cases) {
        SelectPage(c.from);
        PointerEventData e;
        pages.OnBeginDrag(e);
        pages.scrollbar->SetValue(c.barAtEnd);
        e.delta = {c.lastDx, 0};
        pages.OnDrag(e);
        pages.OnEndDrag(e);
        EXPECT_EQ(pages.targetIndex, c.lands)
            << "from " << c.from << ", bar " << c.barAtEnd << ", last dx " << c.lastDx;
        EXPECT_FLOAT_EQ(pages.targetPos, pages.pos[c.lands]);
    }
}

TEST_F(PagedViewTest, ABarOnABandBorderMatchesNoPage) {
    NestedScrollManager& pages = screen.pages();
    for (int selected : {0, 2})
        for (float border : {0.25f, 0.75f}) {
            SelectPage(selected);
            pages.scrollbar->SetValue(border);
            EXPECT_FLOAT_EQ(pages.SetPos(), pages.pos[selected]) << border;
            EXPECT_EQ(pages.targetIndex, selected) << border;
        }
    pages.scrollbar->SetValue(0.2499f);
    EXPECT_FLOAT_EQ(pages.SetPos(), 0);
    EXPECT_EQ(pages.targetIndex, 0);
}

TEST_F(PagedViewTest, AFlickIsTheLastMovementBeforeTheFingerLifts) {
    const Vec2 from = middle();
    // A short quick drag to the left: the finger still moves in the frame before it lifts.
    screen.Drag(from, from + Vec2{-60, 0}, 4);
    EXPECT_EQ(screen.pages().targetIndex, 2);

    SelectPage(1);
    // The same drag, but the finger rests before it lifts: no flick.
    screen.Press(from);
    for (int i = 1; i <= 4; ++i)
        screen.MoveTo(from + Vec2{-15.0f * float(i), 0});
    screen.Frames(3);
    screen.Release();
    EXPECT_EQ(screen.pages().targetIndex, 1);
}

TEST_F(PagedViewTest, ASidePageOpensAtItsTopWhenADragTurnsToIt) {
    ScrollScript& shop = screen.page(0);
    Scrollbar* shopBar = shop.verticalScrollbar.get();
    ASSERT_NE(shopBar, nullptr);

    // Chosen by its tab, the page keeps where it was scrolled to.
    SelectPage(0);
    shopBar->SetValue(0);
    SelectPage(1);
    SelectPage(0);
    screen.Frames(2);
    EXPECT_NEAR(shopBar->value(), 0, 1e-3f);

    // Reached by a swipe from the middle page, it opens at its top.
    SelectPage(1);
    const Vec2 from = middle();
    screen.Drag(from, from + Vec2{120, 0}, 6);
    screen.Settle();
    EXPECT_EQ(screen.pages().targetIndex, 0);
    EXPECT_NEAR(shopBar->value(), 1, 1e-3f);
}

TEST_F(PagedViewTest, TheFirstMovementOfAGestureInsideAPageDecidesWhoScrollsIt) {
    struct Case {
        Vec2 first;  // the movement of the event that starts the drag
        bool pages;
    } cases[] = {{{10, 3}, true}, {{3, 10}, false}, {{5, 5}, false}, {{-10, -3}, true}};
    ScrollScript& shop = screen.page(0);
    for (const Case& c : cases) {
        SelectPage(0);
        shop.verticalScrollbar->SetValue(0.5f);
        screen.Frames(2);
        const Vec2 from = middle();
        const float content = shop.content->anchoredPosition.y;
        const float before = bar();
        screen.Press(from);
        // A movement under the drag threshold starts nothing: the next one starts the drag.
        Vec2 at = from + c.first;
        if (c.first.Length() < 10) {
            screen.MoveTo(at);
            at = at + c.first;
        }
        screen.MoveTo(at);
        EXPECT_EQ(shop.forParent, c.pages) << c.first.x << "," << c.first.y;
        // The rest of the gesture goes both ways: the decision holds.
        screen.MoveTo(at + Vec2{-80, 80});
        if (c.pages) {
            EXPECT_GT(std::fabs(bar() - before), 0.01f);
            EXPECT_FLOAT_EQ(shop.content->anchoredPosition.y, content);
        } else {
            EXPECT_NEAR(bar(), before, 1e-5f);
            EXPECT_NE(shop.content->anchoredPosition.y, content);
        }
        screen.Frames(3);
        screen.Release();
    }
}

TEST_F(PagedViewTest, ADragThatStartsOnAButtonScrollsAndNeverPressesIt) {
    SelectPage(0);
    GameObject* panel = screen.Find("Panels/Purchase Panel");
    ASSERT_NE(panel, nullptr);
    GameObject* buy =
        screen.Find("Paged View/Content/Page 0/Content/Gold Packages/Package 1/Buy Button");
    ASSERT_NE(buy, nullptr);
    const Vec2 on = LobbyScreen::Middle(buy);

    screen.Press(on);
    EXPECT_EQ(buy->GetComponent<Button>()->currentState(), Selectable::State::Pressed);
    for (int i = 1; i <= 6; ++i)
        screen.MoveTo(on + Vec2{-30.0f * float(i), 0});
    EXPECT_NE(buy->GetComponent<Button>()->currentState(), Selectable::State::Pressed);
    screen.Release();
    screen.Settle();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(screen.pages().targetIndex, 1);

    // A plain tap on it does press it.
    SelectPage(0);
    screen.Press(LobbyScreen::Middle(buy));
    screen.Release();
    EXPECT_TRUE(panel->activeSelf());
}

// A box bought just before a swipe: its reveal covers every canvas while the finger is still
// on the pages. Once it closes the pages rest on a page and the tabs answer at once, whether
// the finger lifted under the reveal or after it.
TEST_F(PagedViewTest, ASwipeCutOffByTheRevealLeavesThePagesAtRest) {
    for (bool liftUnderReveal : {true, false}) {
        SCOPED_TRACE(liftUnderReveal ? "lifted under the reveal" : "lifted after it");
        SelectPage(1);
        const Vec2 from = middle();
        screen.Press(from);
        for (int i = 1; i <= 4; ++i)
            screen.MoveTo(from + Vec2{-25.0f * float(i), 0});
        ASSERT_TRUE(screen.pages().isDrag);
        ASSERT_GT(bar(), 0.51f);  // between two pages

        std::string error;
        ASSERT_TRUE(ShowScreenPreview(screen.engine(), "random-box:9", error)) << error;
        screen.Frames(80);
        if (liftUnderReveal) screen.Release();
        auto* reveal = screen.engine().FindObjectOfType<RandomBoxUI>();
        ASSERT_NE(reveal, nullptr);
        reveal->OnCloseButton();
        screen.Frames(2);
        if (!liftUnderReveal) {
            screen.MoveTo(from + Vec2{-300, 0});  // the cut-off finger moves nothing
            screen.Release();
        }
        screen.Settle();
        EXPECT_FALSE(screen.pages().isDrag);
        const int page = screen.pages().targetIndex;
        EXPECT_NEAR(bar(), screen.pages().pos[page], 1e-3f);

        screen.Tap("Tab Bar/Shop Tab");
        screen.Settle();
        EXPECT_EQ(screen.pages().targetIndex, 0);
        EXPECT_NEAR(bar(), 0, 1e-3f);
    }
}

// Each finger's gesture keeps its own owner: one finger scrolling the unit page while another
// swipes sideways on the same page moves the page, never the pages.
TEST_F(PagedViewTest, TwoFingersOnOnePageKeepTheirOwnGestures) {
    SelectPage(2);
    ScrollScript& units = screen.page(2);
    Rect page = units.GetComponent<RectTransform>()->screenRect();
    const Vec2 one{page.center().x, page.y + page.height * 0.7f};
    const Vec2 two{page.center().x, page.y + page.height * 0.3f};

    screen.Press(one, 1);
    for (int i = 1; i <= 3; ++i)
        screen.MoveTo(one + Vec2{0, -20.0f * float(i)}, 1);  // scrolls the unit page
    screen.Press(two, 2);
    for (int i = 1; i <= 3; ++i)
        screen.MoveTo(two + Vec2{20.0f * float(i), 0}, 2);  // swipes the pages
    const float pagesBefore = bar();
    const float contentBefore = units.content->anchoredPosition.y;
    for (int i = 4; i <= 8; ++i)
        screen.MoveTo(one + Vec2{0, -20.0f * float(i)}, 1);
    EXPECT_NEAR(bar(), pagesBefore, 1e-5f);
    EXPECT_NE(units.content->anchoredPosition.y, contentBefore);

    // The second finger still pages on its own, and the first finger's end leaves it so.
    screen.MoveTo(two + Vec2{160, 0}, 2);
    EXPECT_LT(bar(), pagesBefore - 0.01f);
    screen.Release(1);
    EXPECT_TRUE(screen.pages().isDrag);
    screen.Release(2);
    screen.Settle();
    EXPECT_FALSE(screen.pages().isDrag);
    EXPECT_NEAR(bar(), screen.pages().pos[screen.pages().targetIndex], 1e-3f);
}

}  // namespace
}  // namespace pk::game::testing
