#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "tests/ui/ui_fixture.h"

namespace pk::testing {
namespace {

// A vertical list: an 800 x 1000 view at (100, 400) over 2000 units of content that starts at
// its top, with a bottom-to-top scroll bar beside it.
class ScrollViewTest : public UiTest {
  protected:
    ScrollViewTest() {
        RectTransform* view = Place(canvasObject, "Scroll", {100, 400, 800, 1000});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<RectMask>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        content =
            CreateUIObject(engine, "Content", view->gameObject())->GetComponent<RectTransform>();
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 2000};
        scroll->content = content;
        scroll->horizontal = false;

        RectTransform* bar = Place(canvasObject, "Bar", {920, 400, 40, 1000});
        bar->gameObject()->AddComponent<Image>();
        scrollbar = bar->gameObject()->AddComponent<Scrollbar>();
        scrollbar->direction = Scrollbar::Direction::BottomToTop;
        auto* area = CreateUIObject(engine, "Sliding Area", bar->gameObject())
                         ->GetComponent<RectTransform>();
        area->StretchToParent();
        handle =
            CreateUIObject(engine, "Handle", area->gameObject())->GetComponent<RectTransform>();
        handle->sizeDelta = {};
        handle->gameObject()->AddComponent<Image>();
        scrollbar->handleRect = handle;
        scroll->verticalScrollbar = scrollbar;
        Frames(1);
    }
    float y() const { return content->anchoredPosition.y; }  // 0: top shown, 1000: bottom

    ScrollRect* scroll;
    RectTransform* content;
    Scrollbar* scrollbar;
    RectTransform* handle;
};

TEST_F(ScrollViewTest, StartsAtTheTopWithTheBarShowingTheVisibleShare) {
    EXPECT_NEAR(1, scroll->verticalNormalizedPosition(), 1e-5f);
    EXPECT_NEAR(1, scrollbar->value(), 1e-5f);
    EXPECT_NEAR(0.5f, scrollbar->size(), 1e-5f);
    // The handle fills the upper half of the track.
    Rect h = handle->screenRect();
    EXPECT_NEAR(900, h.y, 1e-3f);
    EXPECT_NEAR(500, h.height, 1e-3f);
}

TEST_F(ScrollViewTest, ADragBegunOnAButtonScrollsTheViewAndDoesNotClick) {
    int clicks = 0;
    Button* button = MakeButton(content->gameObject(), "Cell", {100, 1700, 300, 200}, &clicks);
    Frames(1);
    Vec2 start = FingerDriver::CenterOf(*button->GetComponent<RectTransform>());
    fingers.Press(1, start);
    for (int i = 1; i <= 10; ++i)
        fingers.MoveTo(1, start + Vec2{0, 30.0f * i});
    // The view follows the finger from where the drag began (after the first 30 pixels).
    EXPECT_NEAR(270, y(), 1e-3f);
    fingers.Release(1);
    EXPECT_EQ(0, clicks);
    EXPECT_EQ(Selectable::State::Normal, button->currentState());

    // Back at the top, the same button clicks on a tap.
    scroll->StopMovement();
    scroll->SetVerticalNormalizedPosition(1);
    Frames(1);
    float before = y();
    fingers.Tap(1, FingerDriver::CenterOf(*button->GetComponent<RectTransform>()));
    EXPECT_EQ(1, clicks);
    EXPECT_NEAR(before, y(), 1e-3f);
}

TEST_F(ScrollViewTest, TheFirstFingerOwnsTheDragUntilItLifts) {
    scroll->inertia = false;
    fingers.Press(1, {500, 900});
    for (int i = 1; i <= 4; ++i)
        fingers.MoveTo(1, {500, 900 + 30.0f * i});
    const float owned = y();
    EXPECT_NEAR(90, owned, 1e-3f);
    // A second finger on the same view neither moves it nor takes it over.
    fingers.Press(2, {300, 700});
    for (int i = 1; i <= 4; ++i)
        fingers.MoveTo(2, {300, 700 + 50.0f * i});
    EXPECT_NEAR(owned, y(), 1e-3f);
    fingers.Release(2);
    EXPECT_TRUE(scroll->dragging());
    fingers.MoveTo(1, {500, 1100});
    EXPECT_NEAR(170, y(), 1e-3f);
    fingers.Release(1);
    EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollViewTest, PulledPastAnEdgeItResistsThenSpringsBackAndTheBarFollows) {
    scroll->inertia = false;
    const Vec2 start{500, 900};
    fingers.Press(1, start);
    for (int i = 1; i <= 10; ++i)
        fingers.MoveTo(1, start - Vec2{0, 40.0f * i});
    // 360 pixels of pull past the top move the content less than that.
    float over = -y();
    EXPECT_GT(over, 50);
    EXPECT_LT(over, 300);
    EXPECT_NEAR(1, scrollbar->value(), 1e-5f);
    EXPECT_NEAR((1000 - over) / 2000, scrollbar->size(), 1e-3f);

    fingers.Release(1);
    float previous = -y();
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        EXPECT_LE(-y(), previous + 1e-3f);  // heading back, never past the edge
        EXPECT_GE(-y(), -1e-3f);
        previous = -y();
    }
    EXPECT_NEAR(0, y(), 0.5f);
    EXPECT_NEAR(1, scrollbar->value(), 1e-5f);
    EXPECT_NEAR(0.5f, scrollbar->size(), 1e-3f);

    // Past the bottom edge, back to the bottom.
    fingers.Press(1, {500, 500});
    for (int i = 1; i <= 10; ++i)
        fingers.MoveTo(1, {500, 500.0f + 150 * i});
    EXPECT_GT(y(), 1000);
    fingers.Release(1);
    Frames(60);
    EXPECT_NEAR(1000, y(), 0.5f);
    EXPECT_NEAR(0, scrollbar->value(), 1e-4f);
}

TEST_F(ScrollViewTest, AClampedViewStopsAtItsEdges) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    fingers.Drag(1, {500, 900}, {500, 500}, 8);
    EXPECT_NEAR(0, y(), 1e-3f);
    fingers.Drag(1, {500, 500}, {500, 1700}, 8);
    EXPECT_NEAR(1000, y(), 1e-3f);
    Frames(30);
    EXPECT_NEAR(1000, y(), 1e-3f);
}

TEST_F(ScrollViewTest, TheBarAndTheNormalizedPositionAgree) {
    scroll->inertia = false;
    fingers.Drag(1, {500, 500}, {500, 900}, 4);
    float expected = 1 - y() / 1000;
    EXPECT_NEAR(expected, scroll->verticalNormalizedPosition(), 1e-4f);
    EXPECT_NEAR(expected, scrollbar->value(), 1e-4f);

    // Moving the bar from code moves the view at the end of the frame.
    scrollbar->SetValue(0.25f);
    Frames(1);
    EXPECT_NEAR(750, y(), 0.02f);
    EXPECT_NEAR(0.25f, scroll->verticalNormalizedPosition(), 1e-4f);
    EXPECT_FLOAT_EQ(0.25f, scrollbar->value());  // the bar keeps the value it was given
    // The handle's lower edge sits a quarter of the free track up.
    EXPECT_NEAR(400 + 0.25f * 500, handle->screenRect().y, 1e-2f);

    // Dragging the handle down to the bottom shows the end of the list.
    Vec2 grip = FingerDriver::CenterOf(*handle);
    fingers.Drag(2, grip, grip - Vec2{0, 600}, 3);
    EXPECT_NEAR(0, scrollbar->value(), 1e-5f);
    EXPECT_NEAR(1000, y(), 0.02f);

    // And from code the other way.
    scroll->SetVerticalNormalizedPosition(1);
    Frames(1);
    EXPECT_NEAR(0, y(), 0.02f);
    EXPECT_NEAR(1, scrollbar->value(), 1e-4f);
}

TEST_F(ScrollViewTest, AFlungViewGlidesSlowsAndStops) {
    content->sizeDelta.y = 20000;
    Frames(1);
    fingers.Press(1, {500, 500});
    for (int i = 1; i <= 6; ++i)
        fingers.MoveTo(1, {500, 500.0f + 40 * i});
    float atRelease = y();
    fingers.Release(1);
    float speed = scroll->velocity().y;
    EXPECT_GT(speed, 800);
    float last = y();
    float lastStep = 1e9f;
    int frames = 0;
    while (scroll->velocity().y != 0 && frames < 600) {
        Frames(1);
        float step = y() - last;
        EXPECT_GE(step, 0);
        EXPECT_LE(step, lastStep + 1e-3f);
        lastStep = step;
        last = y();
        ++frames;
    }
    EXPECT_LT(frames, 600) << "still moving";
    EXPECT_GT(y() - atRelease, 300);
    Frames(5);
    EXPECT_EQ(last, y());

    // Without inertia a release stops the view at once.
    scroll->inertia = false;
    fingers.Press(1, {500, 500});
    for (int i = 1; i <= 6; ++i)
        fingers.MoveTo(1, {500, 500.0f + 40 * i});
    float held = y();
    fingers.Release(1);
    Frames(10);
    EXPECT_EQ(held, y());
}

// An inner vertical list that hands mostly sideways gestures to an outer horizontal view.
class HandsSidewaysOn : public ScrollRect {
  public:
    Ref<ScrollRect> outer;
    bool forOuter = false;

    void OnBeginDrag(PointerEventData& e) override {
        forOuter = std::fabs(e.delta.x) > std::fabs(e.delta.y);
        if (forOuter)
            outer->OnBeginDrag(e);
        else
            ScrollRect::OnBeginDrag(e);
    }
    void OnDrag(PointerEventData& e) override {
        if (forOuter)
            outer->OnDrag(e);
        else
            ScrollRect::OnDrag(e);
    }
    void OnEndDrag(PointerEventData& e) override {
        if (forOuter)
            outer->OnEndDrag(e);
        else
            ScrollRect::OnEndDrag(e);
    }
};

struct GestureCase {
    Vec2 firstMove;
    bool pagesOuter;
};

class NestedScroll : public UiTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(NestedScroll, TheGesturesFirstMovementPicksTheView) {
    RectTransform* pagesView = Place(canvasObject, "Pages", {0, 0, 1080, 1600});
    pagesView->gameObject()->AddComponent<Image>();
    auto* pages = pagesView->gameObject()->AddComponent<ScrollRect>();
    pages->vertical = false;
    pages->inertia = false;
    RectTransform* strip = Place(pagesView->gameObject(), "Strip", {0, 0, 3240, 1600});
    pages->content = strip;

    RectTransform* listView = Place(strip->gameObject(), "List", {1080, 0, 1080, 1600});
    listView->gameObject()->AddComponent<Image>();
    auto* list = listView->gameObject()->AddComponent<HandsSidewaysOn>();
    list->horizontal = false;
    list->inertia = false;
    list->outer = pages;
    RectTransform* items = Place(listView->gameObject(), "Items", {0, -2400, 1080, 4000});
    list->content = items;
    strip->anchoredPosition.x = -1080;  // the middle page
    Frames(1);

    const Vec2 first = GetParam().firstMove;
    const Vec2 start{540, 800};
    fingers.Press(1, start);
    Vec2 at = start;
    for (int i = 0; i < 6; ++i) {
        at += i == 0 ? first : first * 4;
        fingers.MoveTo(1, at);
    }
    fingers.Release(1);

    float paged = strip->anchoredPosition.x + 1080;
    float scrolled = items->anchoredPosition.y + 2400;
    if (GetParam().pagesOuter) {
        EXPECT_NEAR(first.x * 4 * 5, paged, 1e-3f);  // all but the move that began it
        EXPECT_EQ(0, scrolled);
    } else {
        EXPECT_EQ(0, paged);
        EXPECT_GT(scrolled, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Gestures, NestedScroll,
                         ::testing::Values(GestureCase{{10, 3}, true},    // sideways: pages
                                           GestureCase{{-10, -3}, true},  // the other side
                                           GestureCase{{3, 10}, false},   // upward: the list
                                           GestureCase{{6, 6}, false}));  // a tie stays inside

}  // namespace
}  // namespace pk::testing
