/*
 * Drags unit cards from the hero panel onto the battlefield with simulated fingers and checks what
 * becomes of the card, the gold, the unit list and the log. Card() is the template the panel fills
 * its slots from, and Deploy builds the field, the panel and two slots, then runs frames until the
 * cards exist. DropAt moves the camera first and the finger second, so a test can name the world
 * point a card is let go over. Gold, cap and unit list sit in the shared InGameController, so
 * tests set them before the drop and read them afterwards.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/battle/card_feedback.h"
#include "game/battle/drag_ui.h"
#include "game/battle/hero_panel_ui.h"
#include "game/battle/unit.h"
#include "tests/playable/play_fixture.h"

namespace pk::game::testing {
namespace {

constexpr float kCardHeight = 200;  // canvas units
// The refusal texts, counted together by MessagesShown, so that a test can demand one particular
// message and also rule out the other two.
const char* const kMessages[] = {DragUI::kNoManaMessage, DragUI::kFullMessage,
                                 DragUI::kOutsideMessage};

// The greying and the ghost both need to know their card, so they get the DragUI of the same
// object. An AffordableLook without a card follows the price of the cap raise instead, as the last
// test of this group uses it.
Template Card() {
    return Template{"Card", [](Engine& e) {
                        GameObject* card = CreateUIObject(e, "Card", nullptr);
                        card->GetComponent<RectTransform>()->sizeDelta = {160, kCardHeight};
                        card->AddComponent<Image>();
                        auto* drag = card->AddComponent<DragUI>();
                        card->AddComponent<AffordableLook>()->card = drag;
                        card->AddComponent<DropGhost>()->card = drag;
                        drag->unitPortrait =
                            CreateUIObject(e, "Portrait", card)->AddComponent<Image>();
                        drag->costText = CreateUIObject(e, "Cost", card)->AddComponent<Text>();
                        return card;
                    }};
}

// The field comes first because the other members point into its engine: it is built before them
// and destroyed after them.
struct Deploy {
    PlayField field;
    HeroPanelUI* panel = nullptr;
    GameObject* slot = nullptr;

    // Lays the panel along the bottom edge, 300 canvas units high, with slots 300 units left and
    // right of its middle. Template, parent and slots are all in place before the first frame
    // runs, since the panel makes its cards from them.
    explicit Deploy(FieldSetup setup = Setup()) : field(setup) {
        Engine& e = field.engine();
        GameObject* panelObject = CreateUIObject(e, "Hero Panel", field.canvasObject());
        auto* rt = panelObject->GetComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 0};
        rt->pivot = {0.5f, 0};
        rt->sizeDelta = {0, 300};
        panel = panelObject->AddComponent<HeroPanelUI>();
        panel->HeroImageTemplate = Card();
        panel->playerParent = e.Find("Player Team");
        for (float x : {-300.0f, 300.0f}) {
            GameObject* s = CreateUIObject(e, "Slot", panelObject);
            s->GetComponent<RectTransform>()->anchoredPosition = {x, 0};
            s->GetComponent<RectTransform>()->sizeDelta = {160, kCardHeight};
            panel->backImages.push_back(s);
        }
        slot = panel->backImages[0].get();
        // Without these frames the slots are still empty and card() returns null.
        field.Frames(2);
    }
    // Static because the constructor's default argument calls it before there is a Deploy. The
    // only unit is number 1, in the third formation row, at a cost of 20.
    static FieldSetup Setup() {
        FieldSetup s;
        s.formation = {{0, 0, 0}, {0, 0, 0}, {1, 0, 1}};  // one unit kind: cards are certain
        s.costs = {{1, 20}};
        return s;
    }

    // Looks the card up afresh on each call, since a placed card is destroyed and another takes
    // its slot. Null while the slot is empty.
    DragUI* card() {
        return slot->children().empty() ? nullptr : slot->children()[0]->GetComponent<DragUI>();
    }
    // The list holds one entry that is no deployed unit from the start of the battle, hence the
    // minus one: five entries mean four deployed.
    int deployed() { return int(field.game().friendlyList.size()) - 1; }
    int MessagesShown() {
        int n = 0;
        for (const char* m : kMessages)
            n += field.log().Count(m);
        return n;
    }

    // Drags the first slot's card `lift` pixels up and lets go where the world point `world`
    // lies under the card's centre (the camera is placed to make it so).
    void DropAt(Vec2 world, float lift = 160) {
        Vec2 home = FingerDriver::CenterOf(*card()->rect);
        Vec2 release = home + Vec2{0, lift};
        Camera& cam = field.camera();
        Vec2 screenCentre{PlayField::kWidth / 2.0f, PlayField::kHeight / 2.0f};
        // Solves the camera's projection for its position. A release point 100 pixels below the
        // screen centre shows the world 100 * unitsPerPixel below the camera, so the camera has to
        // stand that much above `world`.
        cam.gameObject()->SetPosition(world - (release - screenCentre) * cam.unitsPerPixel());
        // Compared exactly, because the edge cases differ by only 1/32 of a unit. A failed ASSERT
        // returns from DropAt alone: the drag is left out, but the calling test goes on.
        ASSERT_EQ(cam.ScreenToWorldPoint(release), world);
        field.fingers().Drag(0, home, release, 8);
    }
};

// Unit 5 stands in the sixth formation row, index 5, so its number and its row index are both 5.
// The cost 32.5 lies halfway between two whole numbers and goes to the even one, 32.
TEST(Deployment, CardShowsACostFromItsBalanceRowAndItsFormationSlot) {
    FieldSetup s = Deploy::Setup();
    s.formation = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {5, 0, 1}};
    s.costs = {{5, 32.5f}};
    Deploy d(s);
    ASSERT_NE(d.card(), nullptr);
    EXPECT_EQ(d.card()->unitNum, 5);
    EXPECT_EQ(d.card()->arrNum, 5);
    EXPECT_EQ(d.card()->cost, 32) << "rounded half to even";
    EXPECT_EQ(d.card()->costText->text, "32");
}

TEST(Deployment, AUnitWithoutABalanceRowCostsNothing) {
    FieldSetup s = Deploy::Setup();
    s.costs = {};
    Deploy d(s);
    EXPECT_EQ(d.card()->cost, 0);
    EXPECT_EQ(d.card()->costText->text, "0");
}

// Gold is checked before the cap and the cap before the place, so a drop with two faults reports
// the earlier one: 19 gold at {25, 0} complains of gold alone. The edges themselves count as
// outside: x = 20 is refused, 20 - 1/32 accepted. The step 1/32 is a power of two, which keeps the
// sums free of rounding.
TEST(Deployment, RefusalsComeInTheirOrder) {
    struct Case {
        const char* what;
        int gold;
        int alreadyDeployed;
        Vec2 drop;
        const char* message;  // null: placed
    } cases[] = {
        {"one gold short", 19, 0, {3, 4}, DragUI::kNoManaMessage},
        {"exactly the cost", 20, 0, {3, 4}, nullptr},
        {"short of gold and outside", 19, 0, {25, 0}, DragUI::kNoManaMessage},
        {"at the cap", 100, 4, {3, 4}, DragUI::kFullMessage},
        {"at the cap and outside", 100, 4, {0, -30}, DragUI::kFullMessage},
        {"on the right edge", 100, 0, {20, 5}, DragUI::kOutsideMessage},
        {"on the bottom edge", 100, 0, {-5, -20}, DragUI::kOutsideMessage},
        {"just inside the right edge", 100, 0, {20 - 1.0f / 32, 5}, nullptr},
        {"just inside the bottom left corner", 100, 0, {-20 + 1.0f / 32, -20 + 1.0f / 32}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deploy d;
        InGameController& game = d.field.game();
        // Bare objects are enough here, as the cap counts list entries. Four of them fill the
        // starting cap of 4.
        for (int i = 0; i < c.alreadyDeployed; ++i)
            game.friendlyList.push_back(d.field.engine().CreateObject("Deployed"));
        game.ingameGold = c.gold;
        // Kept to recognise the card after the drop. It is read through only in the refused
        // branch, because a placed card gets destroyed.
        DragUI* first = d.card();
        d.DropAt(c.drop);
        EXPECT_FALSE(CameraController::isUIClicked());
        if (c.message) {
            EXPECT_EQ(d.field.log().Count(c.message), 1);
            EXPECT_EQ(d.MessagesShown(), 1);
            EXPECT_EQ(game.ingameGold, c.gold);
            EXPECT_EQ(d.deployed(), c.alreadyDeployed);
            EXPECT_EQ(d.card(), first) << "the card stays";
            EXPECT_EQ(first->rect->anchoredPosition, Vec2(0, 0)) << "and goes back to its slot";
        } else {
            EXPECT_EQ(d.MessagesShown(), 0);
            EXPECT_EQ(game.ingameGold, c.gold - 20);
            ASSERT_EQ(d.deployed(), c.alreadyDeployed + 1);
            GameObject* unit = game.friendlyList.back().get();
            EXPECT_EQ(unit->position(), c.drop);
            EXPECT_EQ(unit->parent()->name, "Player Team");
            EXPECT_EQ(unit->name, "Unit001(Clone)");
        }
    }
}

TEST(Deployment, ACardLeftBelowTheLineSlidesBackWithoutAMessage) {
    Deploy d;
    DragUI* first = d.card();
    // The line lies between this lift and the 160 pixels (320 canvas units) of an ordinary DropAt.
    // Gold and place would both allow the unit, so the low lift alone keeps it from being placed.
    d.DropAt({0, 0}, 90);  // 180 canvas units: not yet over the field
    EXPECT_FALSE(first->isField);
    EXPECT_EQ(d.MessagesShown(), 0);
    EXPECT_EQ(d.deployed(), 0);
    EXPECT_EQ(d.field.game().ingameGold, 50);
    EXPECT_EQ(first->rect->anchoredPosition, Vec2(0, 0));
}

TEST(Deployment, ATapAfterARefusedDragPlacesNothing) {
    Deploy d;
    d.field.game().ingameGold = 10;
    d.DropAt({1, 1});
    ASSERT_EQ(d.field.log().Count(DragUI::kNoManaMessage), 1);
    // Now the gold would suffice, so a tap that reused anything left over from the refused drag
    // would place a unit and show up below.
    d.field.game().ingameGold = 100;
    Vec2 home = FingerDriver::CenterOf(*d.card()->rect);
    d.field.fingers().Tap(0, home);
    EXPECT_EQ(d.deployed(), 0);
    EXPECT_EQ(d.field.game().ingameGold, 100);
    EXPECT_EQ(d.MessagesShown(), 1);
}

TEST(Deployment, APlacedCardIsReplacedAtOnce) {
    Deploy d;
    DragUI* first = d.card();
    Ref<GameObject> firstObject = first->gameObject();
    d.DropAt({2, 2});
    ASSERT_EQ(d.deployed(), 1);
    // The old card is destroyed and the slot refilled within this frame. The handle taken before
    // the drop turns false once its object is gone, where a plain pointer would dangle.
    d.field.Frames(1);
    EXPECT_FALSE(firstObject) << "the old card is gone";
    ASSERT_EQ(d.slot->children().size(), 1u);
    DragUI* fresh = d.card();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->unitNum, 1);
    EXPECT_EQ(fresh->rect->anchoredPosition, Vec2(0, 0));
    // The fresh card works like the first.
    d.DropAt({-2, 6});
    EXPECT_EQ(d.deployed(), 2);
    // Both cards were paid for: 50 at the start, less 2 x 20.
    EXPECT_EQ(d.field.game().ingameGold, 10);
}

TEST(Deployment, ADeathFreesAPlaceUnderTheCapAndARaiseAddsOne) {
    Deploy d;
    InGameController& game = d.field.game();
    // Plenty of gold, so that the cap alone decides: six cards at 20 come to 120.
    game.ingameGold = 1000;
    for (int i = 0; i < 4; ++i)
        d.DropAt({float(i), 0});
    ASSERT_EQ(d.deployed(), 4);
    d.DropAt({0, 8});
    EXPECT_EQ(d.field.log().Count(DragUI::kFullMessage), 1);

    // Index 0 is the entry that is no deployed unit, so this is the second card's unit. It leaves
    // the list during the call, with no frame in between.
    game.friendlyList[2]->GetComponent<Unit>()->SetState(UnitState::death);
    EXPECT_EQ(d.deployed(), 3);
    d.DropAt({0, 8});
    EXPECT_EQ(d.deployed(), 4);

    game.LevelUp();
    EXPECT_EQ(game.maxUnitCount, 5);
    d.DropAt({0, 9});
    EXPECT_EQ(d.deployed(), 5);
    EXPECT_EQ(d.field.log().Count(DragUI::kFullMessage), 1);
}

TEST(Deployment, CardsCanBePlacedWhileTheBattleIsPaused) {
    Deploy d;
    // The argument false is what stops the battle; the 50 starting gold still covers the card.
    d.field.game().SetPause(false);
    d.DropAt({1, 1});
    EXPECT_EQ(d.deployed(), 1);
}

TEST(Deployment, DraggingACardNeverMovesTheView) {
    Deploy d;
    Camera& cam = d.field.camera();
    Vec2 home = FingerDriver::CenterOf(*d.card()->rect);
    Vec2 before = cam.gameObject()->position();
    // The card is pressed before the second finger touches the field. The two then move as in a
    // pinch, which would pan or zoom the view if the held card did not block it.
    d.field.fingers().Press(0, home);
    EXPECT_TRUE(CameraController::isUIClicked());
    d.field.fingers().Press(1, {400, 700});
    for (int i = 1; i <= 10; ++i) {
        d.field.fingers().MoveTo(0, home + Vec2{0, 30.0f * i});
        d.field.fingers().MoveTo(1, {400 - 20.0f * i, 700 - 25.0f * i});
    }
    EXPECT_EQ(cam.gameObject()->position(), before);
    EXPECT_EQ(cam.orthographicSize, 15);
    d.field.fingers().Release(1);
    d.field.fingers().Release(0);
    EXPECT_FALSE(CameraController::isUIClicked());
}

TEST(Deployment, LettingGoOfOneOfTwoHeldCardsNeverFreesTheView) {
    Deploy d;
    Camera& cam = d.field.camera();
    // The second slot's card, held by another finger. The block on the view has to last until both
    // are released, so one release must not clear it.
    DragUI* other = d.panel->backImages[1]->children()[0]->GetComponent<DragUI>();
    Vec2 first = FingerDriver::CenterOf(*d.card()->rect);
    Vec2 second = FingerDriver::CenterOf(*other->rect);
    Vec2 before = cam.gameObject()->position();
    d.field.fingers().Press(0, first);
    d.field.fingers().Press(1, second);
    d.field.fingers().Release(0);
    d.field.Frames(1);
    EXPECT_TRUE(CameraController::isUIClicked()) << "the second card is still held";
    for (int i = 1; i <= 6; ++i)
        d.field.fingers().MoveTo(1, second + Vec2{-25.0f * i, 20.0f * i});
    EXPECT_EQ(cam.gameObject()->position(), before);
    EXPECT_EQ(cam.orthographicSize, 15);
    d.field.fingers().Release(1);
    EXPECT_FALSE(CameraController::isUIClicked());
}

TEST(Deployment, ACardWhoseUnitHasNoTemplateTakesNoGold) {
    Deploy d;
    // Unit n is found at index n - 1. The card already exists by now, and with 100 gold and a drop
    // inside the field only the empty template can stop the unit.
    d.field.data().UnitList[0] = Template{};  // unit 1, the only kind in the formation
    InGameController& game = d.field.game();
    game.ingameGold = 100;
    DragUI* card = d.card();
    d.DropAt({3, 4});
    EXPECT_EQ(game.ingameGold, 100);
    EXPECT_EQ(d.deployed(), 0);
    EXPECT_EQ(d.card(), card) << "the card went home";
    EXPECT_EQ(card->rect->anchoredPosition, Vec2(0, 0));
    EXPECT_TRUE(d.field.log().Contains("unit 1 has no template"));
}

// A drop onto the interface over the field (the top bar, a button) would hide the unit under
// it: refused like a drop outside the field, and only where the interface is.
TEST(Deployment, ADropOnTheInterfaceIsRefusedAsOutside) {
    struct Case {
        bool control;
        bool receivesPointers;
        const char* message;
    } cases[] = {{false, false, nullptr},
                 {true, true, DragUI::kOutsideMessage},
                 {true, false, nullptr}};  // a picture the pointer passes through
    for (const Case& c : cases) {
        Deploy d;
        d.field.game().ingameGold = 100;
        Vec2 home = FingerDriver::CenterOf(*d.card()->rect);
        if (c.control) {
            // A button at the spot the card is let go, made before the panel: under the card.
            GameObject* button = CreateUIObject(d.field.engine(), "Button", d.field.canvasObject());
            // First among its siblings means drawn beneath the panel and the dragged card, so the
            // drop check has to find the button under the card itself.
            button->SetAsFirstSibling();
            auto* rt = button->GetComponent<RectTransform>();
            rt->anchorMin = rt->anchorMax = {0, 0};
            // Anchored to the canvas's bottom left corner, the position is in canvas units, while
            // `home` is in pixels. At the scale of one half, pixel 300 becomes 600 units.
            rt->anchoredPosition = (home + Vec2{0, 160}) / d.field.canvas().scaleFactor();
            rt->sizeDelta = {120, 120};
            button->AddComponent<Image>()->raycastTarget = c.receivesPointers;
            d.field.Frames(1);
        }
        d.DropAt({3, 4});
        if (c.message) {
            EXPECT_EQ(d.field.log().Count(c.message), 1) << c.control;
            EXPECT_EQ(d.deployed(), 0);
            EXPECT_EQ(d.field.game().ingameGold, 100);
        } else {
            EXPECT_EQ(d.MessagesShown(), 0) << c.control << c.receivesPointers;
            EXPECT_EQ(d.deployed(), 1);
        }
    }
}

TEST(Deployment, ADraggedCardShowsItsUnitWhereItWouldLandTintedForTheDrop) {
    struct Case {
        const char* what;
        int gold;
        Vec2 world;
        bool valid;
    } cases[] = {
        {"a drop that places", 20, {3, 4}, true},
        {"short of gold", 19, {3, 4}, false},
        {"outside the field", 100, {24, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deploy d;
        d.field.game().ingameGold = c.gold;
        DragUI* card = d.card();
        // A placed card is destroyed with its ghost: held by handles, read only while alive.
        Ref<DragUI> cardRef = card;
        Ref<DropGhost> ghost = card->GetComponent<DropGhost>();
        Vec2 home = FingerDriver::CenterOf(*card->rect);
        EXPECT_EQ(ghost->ghost(), nullptr) << "a ghost before the drag";
        Camera& cam = d.field.camera();
        Vec2 held = home + Vec2{0, 160};
        Vec2 screenCentre{PlayField::kWidth / 2.0f, PlayField::kHeight / 2.0f};
        // The same sum as in DropAt, written out here because the test has to look at the ghost
        // while the finger is still down.
        cam.gameObject()->SetPosition(c.world - (held - screenCentre) * cam.unitsPerPixel());
        FingerDriver& fingers = d.field.fingers();
        fingers.Press(0, home);
        fingers.MoveTo(0, home + Vec2{0, 30});
        EXPECT_EQ(ghost->ghost(), nullptr) << "below the line the card is only being lifted";
        // Climbs in steps of 40 pixels to the held point, 160 above home, crossing the line on the
        // way.
        for (int i = 1; i <= 4; ++i)
            fingers.MoveTo(0, home + Vec2{0, 40.0f * i});
        SpriteRenderer* shown = ghost->ghost();
        ASSERT_NE(shown, nullptr);
        EXPECT_NEAR(shown->gameObject()->position().x, c.world.x, 0.05f);
        EXPECT_NEAR(shown->gameObject()->position().y, c.world.y, 0.05f);
        EXPECT_EQ(shown->color, c.valid ? DropGhost::kValid : DropGhost::kRefused);
        EXPECT_EQ(card->GetComponent<CanvasGroup>()->alpha, DropGhost::kCardAlpha)
            << "the card hides its own ghost";
        // The ghost may be destroyed or merely switched off after the release; the check below
        // accepts either, and the handle makes asking possible in both cases.
        Ref<SpriteRenderer> shownRef = shown;
        fingers.Release(0);
        fingers.Frames(1);
        if (ghost) {
            EXPECT_EQ(ghost->ghost(), nullptr) << "the ghost outlived the drag";
        }
        EXPECT_FALSE(shownRef && shownRef->gameObject()->activeInHierarchy())
            << "the ghost is still on the field";
        if (!c.valid) {  // the card went home (a placed one is gone)
            ASSERT_TRUE(cardRef);
            EXPECT_EQ(cardRef->GetComponent<CanvasGroup>()->alpha, 1) << "still faint";
        }
    }
}

TEST(Deployment, CardsAndTheCapRaiseAreGreyWhileTheyCannotBePaidFor) {
    Deploy d;
    GameObject* raise = CreateUIObject(d.field.engine(), "Raise", d.field.canvasObject());
    Image* face = raise->AddComponent<Image>();
    // No card is set, so this look follows the price of raising the cap.
    auto* raiseLook = raise->AddComponent<AffordableLook>();
    InGameController& game = d.field.game();
    auto* cardLook = d.card()->GetComponent<AffordableLook>();
    Image* cardFace = d.card()->GetComponent<Image>();
    struct Case {
        int gold;
        bool cardGrey, raiseGrey;  // the card costs 20, the raise 4 x 25
    } cases[] = {{19, true, true},
                 {20, false, true},
                 {99, false, true},
                 {100, false, false},
                 {0, true, true}};
    // One battle runs through the rows in turn, so both looks are seen going grey to plain and,
    // with the last row, back to grey.
    for (const Case& c : cases) {
        game.ingameGold = c.gold;
        d.field.Frames(1);
        EXPECT_EQ(cardLook->greyed(), c.cardGrey) << c.gold;
        EXPECT_EQ(raiseLook->greyed(), c.raiseGrey) << c.gold;
        EXPECT_EQ(cardFace->color.r < 1, c.cardGrey) << c.gold;
        EXPECT_EQ(face->color.r < 1, c.raiseGrey) << c.gold;
        EXPECT_EQ(face->color.a, 1) << "greyed, not faded";
    }
    game.ingameGold = 20;
    d.field.Frames(1);
    EXPECT_EQ(cardFace->color, Color::White()) << "the colour comes back whole";
}

}  // namespace
}  // namespace pk::game::testing
