#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/rect_mask.h"
#include "tests/ui/ui_fixture.h"

namespace pk::testing {
namespace {

// Two overlapping buttons: Upper (made later) lies over Lower.
class Overlap : public UiTest {
  protected:
    // The counters have their initial zeros before this body runs, so their addresses can be
    // handed to the buttons here. The buttons share the square from (200, 200) to (400, 400),
    // which is why so many tests tap at (300, 300).
    Overlap() {
        lower = MakeButton(canvasObject, "Lower", {0, 0, 400, 400}, &lowerClicks);
        upper = MakeButton(canvasObject, "Upper", {200, 200, 400, 400}, &upperClicks);
        Frames(1);
    }
    Button* lower;
    Button* upper;
    int lowerClicks = 0, upperClicks = 0;
};

struct TapCase {
    Vec2 at;
    int lower, upper;
};

class TopmostTap : public Overlap, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TopmostTap, OnlyTheTopmostWidgetUnderTheFingerIsClicked) {
    fingers.Tap(1, GetParam().at);
    EXPECT_EQ(GetParam().lower, lowerClicks);
    EXPECT_EQ(GetParam().upper, upperClicks);
}

// The far edge does not belong to a widget: the upper button spans 200 up to but not including
// 600, so a tap at exactly (600, 600) misses it.
INSTANTIATE_TEST_SUITE_P(Points, TopmostTap,
                         ::testing::Values(TapCase{{300, 300}, 0, 1},    // both: the upper one
                                           TapCase{{100, 100}, 1, 0},    // only the lower
                                           TapCase{{550, 550}, 0, 1},    // only the upper
                                           TapCase{{700, 100}, 0, 0},    // neither
                                           TapCase{{399, 399}, 0, 1},    // inside both edges
                                           TapCase{{600, 600}, 0, 0}));  // upper's far edge

TEST_F(Overlap, WidgetsThatTakeNoPointersLetThemThrough) {
    upper->GetComponent<Image>()->raycastTarget = false;
    fingers.Tap(1, {300, 300});
    EXPECT_EQ(1, lowerClicks);
    // Taking pointers is switched back on so that the second tap tests the inactive state alone.
    // The counter runs on, hence 2 below.
    upper->GetComponent<Image>()->raycastTarget = true;
    upper->gameObject()->SetActive(false);
    fingers.Tap(1, {300, 300});
    EXPECT_EQ(2, lowerClicks);
    EXPECT_EQ(0, upperClicks);
}

TEST_F(Overlap, ACanvasSortedHigherIsOnTopWhateverItsAge) {
    // This canvas is made after the scene canvas but sorted below it.
    GameObject* back = CreateCanvas(engine, "Back");
    back->GetComponent<Canvas>()->sortingOrder = -1;
    int backClicks = 0;
    // Covers the whole canvas, so the sorting order alone decides who gets the tap.
    MakeButton(back, "Cover", {0, 0, 1080, 1920}, &backClicks);
    Frames(1);
    fingers.Tap(1, {300, 300});
    EXPECT_EQ(1, upperClicks);
    EXPECT_EQ(0, backClicks);
    back->GetComponent<Canvas>()->sortingOrder = 5;
    fingers.Tap(1, {300, 300});
    // Still 1 from the first tap: with order 5 the cover takes the second one.
    EXPECT_EQ(1, upperClicks);
    EXPECT_EQ(1, backClicks);
}

struct InteractCase {
    const char* name;
    bool buttonInteractable;
    bool groupInteractable;
    int upperClicks;
};

class Interactable : public Overlap, public ::testing::WithParamInterface<InteractCase> {};

// A disabled button still absorbs the tap. If it let the tap through, a greyed-out control would
// trigger whatever lies behind it.
TEST_P(Interactable, ANonInteractableButtonGetsNoClickAndStillCoversTheOneBelow) {
    upper->interactable = GetParam().buttonInteractable;
    upper->gameObject()->AddComponent<CanvasGroup>()->interactable = GetParam().groupInteractable;
    fingers.Tap(1, {300, 300});
    EXPECT_EQ(GetParam().upperClicks, upperClicks);
    EXPECT_EQ(0, lowerClicks);
    upper->Press();  // from code too
    // The tap and the call each count once when the button is interactable, giving 2; otherwise
    // both are ignored and the count stays 0.
    EXPECT_EQ(2 * GetParam().upperClicks, upperClicks);
}

INSTANTIATE_TEST_SUITE_P(Cases, Interactable,
                         ::testing::Values(InteractCase{"interactable", true, true, 1},
                                           InteractCase{"buttonOff", false, true, 0},
                                           InteractCase{"groupOff", true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BlockCase {
    const char* name;
    bool blocksRaycasts;
    float alpha;
    int lower, upper;
};

class GroupBlocking : public Overlap, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(GroupBlocking, AGroupThatDoesNotBlockLetsPointersThroughToWhatLiesBelow) {
    // The group sits on a panel above the upper button, so it acts on the whole subtree.
    RectTransform* panel = Place(canvasObject, "Panel", {0, 0, 1080, 1920});
    // The panel fills the canvas, so the button's rectangle is the same under either parent. The
    // panel has no graphic of its own, so it cannot catch the tap itself.
    upper->gameObject()->SetParent(panel->gameObject());
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = GetParam().blocksRaycasts;
    group->alpha = GetParam().alpha;
    Frames(1);
    fingers.Tap(1, {300, 300});
    EXPECT_EQ(GetParam().lower, lowerClicks);
    EXPECT_EQ(GetParam().upper, upperClicks);
    // Only the upper button lies at (550, 550), so the ray finds it exactly in those cases where
    // it also gets the click.
    EXPECT_EQ(GetParam().upper == 1, events->RaycastUI({550, 550}) == upper->gameObject());
}

// Alpha has no say in the outcome: a fully transparent group that blocks still takes the tap, and
// an opaque one that does not block lets it through.
INSTANTIATE_TEST_SUITE_P(Cases, GroupBlocking,
                         ::testing::Values(BlockCase{"blocking", true, 1, 0, 1},
                                           BlockCase{"transparentButBlocking", true, 0, 0, 1},
                                           BlockCase{"notBlocking", false, 1, 1, 0},
                                           BlockCase{"transparentNotBlocking", false, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ThresholdCase {
    float distance;
    bool drags;
};

class DragThreshold : public UiTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(DragThreshold, BelowTenPixelsAClickFromTenADrag) {
    RectTransform* rt = Place(canvasObject, "Target", {0, 0, 600, 600});
    rt->gameObject()->AddComponent<Image>();
    auto* rec = rt->gameObject()->AddComponent<Recorder>();
    Frames(1);
    const Vec2 start{200, 200};
    // The direction has length 1, so the finger moves exactly the given distance. At 10 that is
    // (6, 8): neither axis reaches ten by itself, which shows that the threshold is on the length.
    const Vec2 move = Vec2{0.6f, 0.8f} * GetParam().distance;
    fingers.Press(3, start);
    fingers.MoveTo(3, start + move);
    fingers.Release(3);

    if (GetParam().drags) {
        // One movement across the threshold sends both begin and drag. The finger is still over
        // the target at release, so the target also receives its own drop, after up and before
        // end, and there is no click.
        EXPECT_EQ((std::vector<std::string>{"down", "begin", "drag", "up", "drop", "end"}),
                  rec->names());
        const auto& begin = rec->log[1];
        EXPECT_EQ(start + move, begin.position);
        EXPECT_EQ(move, begin.delta);
        EXPECT_EQ(start, begin.pressPosition);
        EXPECT_EQ(move, rec->log[2].delta);
    } else {
        EXPECT_EQ((std::vector<std::string>{"down", "up", "click"}), rec->names());
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, DragThreshold,
                         ::testing::Values(ThresholdCase{0, false}, ThresholdCase{9.9f, false},
                                           ThresholdCase{10, true}, ThresholdCase{30, true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // distance is given in tenths to avoid a decimal point: 30 becomes
                             // tenths300.
                             return "tenths" + std::to_string(int(info.param.distance * 10));
                         });

TEST_F(UiTest, DragEventsCarryEachMovementAndTheDropGoesToWhatIsUnderTheFinger) {
    RectTransform* a = Place(canvasObject, "A", {0, 0, 300, 300});
    a->gameObject()->AddComponent<Image>();
    auto* dragged = a->gameObject()->AddComponent<Recorder>();
    RectTransform* b = Place(canvasObject, "B", {600, 0, 300, 300});
    b->gameObject()->AddComponent<Image>();
    auto* target = b->gameObject()->AddComponent<Recorder>();
    Frames(1);
    fingers.Press(1, {100, 100});
    fingers.MoveTo(1, {104, 100});  // below the threshold: no drag yet
    fingers.MoveTo(1, {300, 100});
    fingers.MoveTo(1, {700, 150});
    fingers.Frames(1);  // a still finger sends no drag
    fingers.Release(1);

    // The object that was pressed keeps the gesture: up and end come to it although the finger is
    // over B by then, and only the drop goes to B.
    EXPECT_EQ((std::vector<std::string>{"down", "begin", "drag", "drag", "up", "end"}),
              dragged->names());
    // Measured from the previous position, 300 - 104, and not from the press at 100. The small
    // move under the threshold is not added in.
    EXPECT_EQ(Vec2(196, 0), dragged->log[2].delta);
    EXPECT_EQ(Vec2(400, 50), dragged->log[3].delta);
    EXPECT_EQ(Vec2(100, 100), dragged->log[3].pressPosition);
    EXPECT_EQ((std::vector<std::string>{"drop"}), target->names());
    EXPECT_EQ(Vec2(700, 150), target->log[0].position);
}

TEST_F(UiTest, ADragBegunOnAButtonGoesToTheNearestAncestorThatDrags) {
    RectTransform* panel = Place(canvasObject, "Panel", {0, 0, 800, 800});
    panel->gameObject()->AddComponent<Image>();
    auto* parent = panel->gameObject()->AddComponent<Recorder>();
    int clicks = 0;
    Button* button = MakeButton(panel->gameObject(), "Button", {100, 100, 200, 200}, &clicks);
    Frames(1);
    fingers.Press(1, {200, 200});
    fingers.Frames(1);
    EXPECT_EQ(Selectable::State::Pressed, button->currentState());
    fingers.MoveTo(1, {200, 240});
    // The drag took the gesture: the button is let go at once.
    EXPECT_EQ(Selectable::State::Normal, button->currentState());
    // Only 10 pixels from the press and inside the button again, yet a gesture that has become a
    // drag does not turn back into a click.
    fingers.MoveTo(1, {200, 210});  // back over the button
    fingers.Release(1);
    EXPECT_EQ(0, clicks);
    // The parent has no down or up because those went to the button. The drop reaches it through
    // the button under the finger, which does not take drops itself.
    EXPECT_EQ((std::vector<std::string>{"begin", "drag", "drag", "drop", "end"}), parent->names());
}

// A drag whose object goes away under the finger ends there and then: what took it hears the
// end even while hidden, and the finger does nothing more until it lifts, whatever shows again.
enum class Loss { HiddenItself, ParentHidden, Disabled, Destroyed };

class LostDrag : public UiTest, public ::testing::WithParamInterface<Loss> {};

TEST_P(LostDrag, EndsAtOnceAndTheFingerDoesNothingMoreUntilLifted) {
    RectTransform* parent = Place(canvasObject, "Parent", {0, 0, 600, 600});
    RectTransform* a = Place(parent->gameObject(), "A", {0, 0, 300, 300});
    a->gameObject()->AddComponent<Image>();
    auto* dragged = a->gameObject()->AddComponent<Recorder>();
    RectTransform* b = Place(canvasObject, "B", {700, 0, 300, 300});
    b->gameObject()->AddComponent<Image>();
    auto* under = b->gameObject()->AddComponent<Recorder>();
    Frames(1);
    fingers.Press(1, {100, 100});
    fingers.MoveTo(1, {160, 100});
    ASSERT_TRUE(events->pointer(1)->dragging);

    switch (GetParam()) {
        case Loss::HiddenItself:
            a->gameObject()->SetActive(false);
            break;
        case Loss::ParentHidden:
            parent->gameObject()->SetActive(false);
            break;
        case Loss::Disabled:
            dragged->SetEnabled(false);
            break;
        case Loss::Destroyed:
            engine.Destroy(a->gameObject());
            break;
    }
    fingers.Frames(1);
    ASSERT_NE(events->pointer(1), nullptr);
    EXPECT_FALSE(events->pointer(1)->dragging);
    if (GetParam() != Loss::Destroyed) {
        EXPECT_EQ(1, dragged->count("end"));
        // Shown again while the finger is still down: nothing resumes.
        a->gameObject()->SetActive(true);
        parent->gameObject()->SetActive(true);
        dragged->SetEnabled(true);
        const int drags = dragged->count("drag");
        fingers.MoveTo(1, {200, 120});
        fingers.MoveTo(1, {800, 100});
        fingers.Release(1);
        EXPECT_EQ(drags, dragged->count("drag"));
        EXPECT_EQ(1, dragged->count("end"));
        EXPECT_EQ(0, dragged->count("click"));
    } else {
        fingers.MoveTo(1, {800, 100});
        fingers.Release(1);
    }
    EXPECT_TRUE(under->names().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, LostDrag,
                         ::testing::Values(Loss::HiddenItself, Loss::ParentHidden, Loss::Disabled,
                                           Loss::Destroyed));

// A modal panel opening calls off what the fingers were doing beneath it, but not on itself.
TEST_F(UiTest, AModalPanelOpeningCallsOffTheGesturesUnderIt) {
    RectTransform* a = Place(canvasObject, "A", {0, 0, 300, 300});
    a->gameObject()->AddComponent<Image>();
    auto* dragged = a->gameObject()->AddComponent<Recorder>();
    int clicks = 0;
    Button* pressed = MakeButton(canvasObject, "Pressed", {400, 0, 300, 300}, &clicks);
    RectTransform* panel = Place(canvasObject, "Panel", {0, 800, 1080, 1000});
    int inside = 0;
    MakeButton(panel->gameObject(), "Inside", {100, 100, 300, 300}, &inside);
    panel->gameObject()->SetActive(false);
    panel->gameObject()->AddComponent<ModalPanel>();
    Frames(1);

    fingers.Press(1, {100, 100});
    fingers.MoveTo(1, {160, 100});
    fingers.Press(2, {500, 100});
    panel->gameObject()->SetActive(true);
    EXPECT_TRUE(ModalPanel::AnyShown(engine));
    EXPECT_EQ(1, dragged->count("end"));
    EXPECT_EQ(Selectable::State::Normal, pressed->currentState());
    fingers.MoveTo(1, {200, 100});
    fingers.Release(1);
    fingers.Release(2);
    EXPECT_EQ(1, dragged->count("end"));
    EXPECT_EQ(0, dragged->count("drop"));
    EXPECT_EQ(0, clicks);
    // The panel's own controls answer.
    fingers.Tap(1, {250, 1050});
    EXPECT_EQ(1, inside);
    panel->gameObject()->SetActive(false);
    EXPECT_FALSE(ModalPanel::AnyShown(engine));
}

TEST_F(Overlap, FingersAreIndependent) {
    // Both presses are queued before a single frame runs, so they have to be told apart within one
    // update.
    engine.input.PressFinger(1, {100, 100});
    engine.input.PressFinger(2, {550, 550});
    Frames(1);
    EXPECT_TRUE(events->IsPointerOverUI(1));
    EXPECT_TRUE(events->IsPointerOverUI(2));
    // Released in the opposite order to the presses; finger 1 must keep its own pressed button
    // meanwhile.
    fingers.Release(2);
    EXPECT_EQ(1, upperClicks);
    EXPECT_EQ(0, lowerClicks);
    fingers.Release(1);
    EXPECT_EQ(1, lowerClicks);
}

TEST_F(Overlap, PointerOverUiOnlyWhileAFingerIsDownOnAWidget) {
    // Inside the canvas but on neither button, so an empty canvas area does not count as
    // interface.
    fingers.Press(1, {900, 1500});
    EXPECT_FALSE(events->IsPointerOverUI(1));
    fingers.Release(1);
    fingers.Press(1, {100, 100});
    EXPECT_TRUE(events->IsPointerOverUI(1));
    EXPECT_FALSE(events->IsPointerOverUI(2));
    fingers.Release(1);
    EXPECT_FALSE(events->IsPointerOverUI(1));
}

TEST_F(UiTest, AMaskHidesWhatLiesOutsideItFromPointers) {
    RectTransform* view = Place(canvasObject, "View", {0, 0, 400, 400});
    view->gameObject()->AddComponent<RectMask>();
    int inside = 0, outside = 0;
    MakeButton(view->gameObject(), "Inside", {0, 0, 200, 200}, &inside);
    MakeButton(view->gameObject(), "Outside", {0, 500, 200, 200}, &outside);
    Frames(1);
    fingers.Tap(1, {100, 100});
    // This point is within the second button's own rectangle, 500 to 700 in height, so only the
    // mask, which ends at 400, keeps the click away.
    fingers.Tap(1, {100, 600});
    EXPECT_EQ(1, inside);
    EXPECT_EQ(0, outside);
}

TEST_F(Overlap, AClickedHandlerMayDestroyAndCreateWidgets) {
    // The upper button's click replaces it with a new button on the same spot.
    int fresh = 0;
    // Runs while the button is still sending its click, so the button is destroyed during its own
    // event. After that the upper pointer must not be used again.
    upper->onClick.AddListener([&] {
        engine.Destroy(upper->gameObject());
        MakeButton(canvasObject, "Fresh", {200, 200, 400, 400}, &fresh);
    });
    fingers.Tap(1, {300, 300});
    EXPECT_EQ(1, upperClicks);
    fingers.Tap(1, {300, 300});
    EXPECT_EQ(1, fresh);
    // The old button must be gone by the second tap, and its replacement must cover the lower one
    // just as it did.
    EXPECT_EQ(1, upperClicks);
    EXPECT_EQ(0, lowerClicks);
}

}  // namespace
}  // namespace pk::testing
