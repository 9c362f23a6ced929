// The unit menu in the real lobby: the formation slots and their preferences, placing units,
// the locks of selection mode, the detail panel's buttons, stars and stat texts.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/lobby/selected_unit_cell_script.h"
#include "tests/lobby/lobby_screen.h"

namespace pk::game::testing {
namespace {

class UnitMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ready());
        screen.pages().TabClick(2);
        screen.Settle();
    }
    UnitMenu& menu() { return screen.units(); }
    SelectedUnitCellScript& slot(int i) { return *menu().SelectedUnitList[i]; }
    int pref(int i) { return screen.engine().prefs.GetInt(DataController::SelectedKey(i), -1); }
    FormationRow row(int i) { return screen.data().selectedUnit[i]; }
    // Opens a unit's detail from its cell in the owned list.
    void OpenCell(int index) {
        screen.Tap("Paged View/Content/Page 2/Content/Have Grid/Unit " + std::to_string(index));
    }
    void Place(int slotIndex) {
        screen.Tap("Panels/Unit Status/Box/Selection Button");
        screen.Tap("Paged View/Content/Page 2/Content/Selected Grid/Slot " +
                   std::to_string(slotIndex));
    }
    std::string Text(const Ref<pk::Text>& label) { return label ? label->text : "(none)"; }

    LobbyScreen screen;
};

TEST_F(UnitMenuTest, ANewAccountShowsItsUnitsInTheSeededSlotsAndInTheOwnedList) {
    const int expected[8] = {1, 3, 0, 4, 6, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(slot(i).unitNum, expected[i]) << "slot " << i;
        EXPECT_EQ(row(i)[0], expected[i]) << "slot " << i;
        EXPECT_EQ(pref(i), expected[i]) << "slot " << i;
        // An empty slot shows no portrait.
        EXPECT_FLOAT_EQ(slot(i).unitPortrait->color.a, expected[i] ? 1.0f : 0.0f);
    }
    int shown = 0;
    for (auto& cell : menu().HaveUnitList)
        shown += cell->gameObject()->activeSelf();
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(menu().HaveUnitList[1]->unitNum, 3);
    EXPECT_EQ(Text(menu().HaveUnitList[1]->nameText), screen.data().UnitName[2]);
}

TEST_F(UnitMenuTest, EveryOwnedCellShowsItsUnitsTierAsStars) {
    DataController& data = screen.data();
    data.HeroDictionary.clear();
    for (int tier = 0; tier <= kMaxTier; ++tier)
        data.HeroDictionary[std::to_string(tier + 1)] = {tier, 3, 0};
    menu().SetHaveUnit();
    screen.Frames(2);
    for (int tier = 0; tier <= kMaxTier; ++tier) {
        GameObject* stars = screen.Find("Paged View/Content/Page 2/Content/Have Grid/Unit " +
                                        std::to_string(tier) + "/Stars");
        ASSERT_NE(stars, nullptr);
        int shown = 0;
        for (GameObject* star : stars->children())
            shown += star->activeInHierarchy();
        EXPECT_EQ(shown, tier) << "tier " << tier;
    }
}

// Selection mode names the unit being placed and can be left on the screen, not only with the
// back button; leaving places nothing.
TEST_F(UnitMenuTest, SelectionModeShowsTheUnitBeingPlacedAndCancelsOnScreen) {
    const FormationRow before[2] = {row(0), row(2)};
    OpenCell(1);  // unit 3
    screen.Tap("Panels/Unit Status/Box/Selection Button");
    screen.Frames(2);
    GameObject* banner = screen.Find("Selection Banner/Bar");
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->activeInHierarchy());
    auto* name = banner->FindChild("Unit Name")->GetComponent<pk::Text>();
    EXPECT_NE(name->text.find(screen.data().UnitName[2]), std::string::npos) << name->text;
    EXPECT_EQ(banner->FindChild("Portrait")->GetComponent<Image>()->sprite,
              screen.data().UnitPortrait[2]);
    EXPECT_TRUE(slot(0).button->interactable);

    screen.Tap("Selection Banner/Bar/Cancel Button");
    screen.Frames(2);
    EXPECT_FALSE(banner->activeInHierarchy());
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(slot(i).button->interactable) << "slot " << i;
    for (Ref<Button>& tab : menu().tapButton)
        EXPECT_TRUE(tab->interactable);
    EXPECT_TRUE(screen.pages().GetComponent<ScrollRect>()->horizontal);
    EXPECT_EQ(row(0), before[0]);
    EXPECT_EQ(row(2), before[1]);
}

TEST_F(UnitMenuTest, APreferenceNamingAUnitNotOwnedEmptiesItsSlotAndIsRewritten) {
    screen.engine().prefs.SetInt(DataController::SelectedKey(2), 9);
    screen.data().selectedUnit[2] = {9, 0, 1};
    menu().SetSelectedUnit();
    EXPECT_EQ(slot(2).unitNum, 0);
    EXPECT_EQ(row(2), (FormationRow{0, 0, 0}));
    EXPECT_EQ(pref(2), 0);
}

TEST_F(UnitMenuTest, PlacingAUnitMovesItOutOfItsOldSlotAndLocksTheLobbyMeanwhile) {
    OpenCell(1);  // unit 3, in slot 1
    ASSERT_EQ(menu().selectUnitNum, 3);
    screen.Tap("Panels/Unit Status/Box/Selection Button");

    // Selection mode: the slots answer, tabs, paging and the page's scrolling do not.
    EXPECT_FALSE(screen.Find("Panels/Unit Status")->activeSelf());
    for (auto& tab : menu().tapButton)
        EXPECT_FALSE(tab->interactable);
    EXPECT_FALSE(menu().horizontalScrollScript->horizontal);
    EXPECT_FALSE(menu().verticalScrollScript->vertical);
    for (auto& b : menu().selectedButton)
        EXPECT_TRUE(b->interactable);
    // A swipe does not turn the page while the slot is awaited.
    Vec2 middle = LobbyScreen::Middle(screen.Find("Paged View"));
    screen.Drag(middle, middle + Vec2{200, 0}, 5);
    screen.Settle();
    EXPECT_EQ(screen.pages().targetIndex, 2);

    screen.Tap("Paged View/Content/Page 2/Content/Selected Grid/Slot 5");
    EXPECT_EQ(slot(1).unitNum, 0);
    EXPECT_EQ(pref(1), 0);
    EXPECT_EQ(row(1), (FormationRow{0, 0, 0}));
    EXPECT_EQ(slot(5).unitNum, 3);
    EXPECT_EQ(pref(5), 3);
    EXPECT_EQ(row(5), (FormationRow{3, 0, 1}));
    EXPECT_FLOAT_EQ(slot(5).unitPortrait->color.a, 1);

    // Selection mode is over.
    for (auto& tab : menu().tapButton)
        EXPECT_TRUE(tab->interactable);
    EXPECT_TRUE(menu().horizontalScrollScript->horizontal);
    EXPECT_TRUE(menu().verticalScrollScript->vertical);
    for (auto& b : menu().selectedButton)
        EXPECT_FALSE(b->interactable);

    // Into the slot that already holds it: it stays.
    OpenCell(1);
    Place(5);
    EXPECT_EQ(slot(5).unitNum, 3);
    EXPECT_EQ(pref(5), 3);
    // Over another unit: that one leaves the formation, nothing is swapped back.
    OpenCell(1);
    Place(0);
    EXPECT_EQ(slot(0).unitNum, 3);
    EXPECT_EQ(slot(5).unitNum, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(slot(i).unitNum, 1) << "slot " << i;
}

TEST_F(UnitMenuTest, LevelNineShowsThePriceAndALevelUpBringsTheUpgradeButton) {
    DataController& data = screen.data();
    data.HeroDictionary["3"] = {0, 9, 1};
    data.gold = 2000;
    menu().SetHaveUnit();
    OpenCell(1);
    GameObject* levelUp = menu().levelUpButton.get();
    GameObject* upgrade = menu().upgradeButton.get();
    ASSERT_TRUE(levelUp->activeSelf());
    EXPECT_FALSE(upgrade->activeSelf());
    EXPECT_EQ(levelUp->GetComponentInChildren<pk::Text>(true)->text, "1473");
    EXPECT_EQ(Text(menu().levelText), "9");

    screen.Tap("Panels/Unit Status/Box/Level Up Button");
    EXPECT_EQ(data.gold, 2000 - 1473);
    EXPECT_EQ(data.HeroDictionary["3"][1], 10);
    EXPECT_TRUE(screen.Find("Panels/Unit Status")->activeSelf());
    EXPECT_EQ(Text(menu().levelText), "10");
    EXPECT_FALSE(levelUp->activeSelf());
    ASSERT_TRUE(upgrade->activeSelf());
    EXPECT_EQ(upgrade->GetComponentInChildren<pk::Text>(true)->text, "1/2\n강화");
    EXPECT_EQ(Text(menu().numberOfUnitText), "1/2");
    // Both of the unit's cells carry the full-level marker, and the formation row its level.
    EXPECT_TRUE(menu().HaveUnitList[1]->fullLevelImage->activeSelf());
    EXPECT_TRUE(slot(1).fullLevelImage->activeSelf());
    EXPECT_FALSE(slot(0).fullLevelImage->activeSelf());
    EXPECT_EQ(row(1), (FormationRow{3, 0, 10}));

    // Too little gold for the next level: the data controller's message, nothing changes.
    data.HeroDictionary["4"] = {0, 5, 0};
    data.gold = 10;
    menu().SetHaveUnit();
    screen.Tap("Panels/Unit Status/Box/Close Button");
    OpenCell(2);
    screen.Tap("Panels/Unit Status/Box/Level Up Button");
    EXPECT_TRUE(screen.Logged("골드가 부족합니다"));
    EXPECT_EQ(data.HeroDictionary["4"][1], 5);
    EXPECT_EQ(Text(menu().levelText), "5");
}

TEST_F(UnitMenuTest, TheTopTierStillOffersTheUpgradeWhichTheDataControllerRefuses) {
    DataController& data = screen.data();
    data.HeroDictionary["1"] = {5, 10, 70};
    menu().SetHaveUnit();
    OpenCell(0);
    ASSERT_TRUE(menu().upgradeButton->activeSelf());
    EXPECT_EQ(menu().upgradeButton->GetComponentInChildren<pk::Text>(true)->text, "70/64\n강화");
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(menu().statStar[i]->activeSelf()) << i;
    screen.Tap("Panels/Unit Status/Box/Upgrade Button");
    EXPECT_TRUE(screen.Logged("최대 단계입니다"));
    EXPECT_EQ(data.HeroDictionary["1"], (HeroRecord{5, 10, 70}));
}

TEST_F(UnitMenuTest, TheDetailShowsTheStarsAndTheStatsOfTheTierAndLevel) {
    DataController& data = screen.data();
    data.HeroDictionary["1"] = {1, 3, 0};
    data.UnitStat["1"] = {20, 3.24f, 120, 12, 14, 1.4f, 1.0f, 0.02f, 2.5f, 0.02f};
    menu().SetHaveUnit();
    OpenCell(0);
    // k = 3 + 10 - 1 = 12.
    EXPECT_EQ(Text(menu().attackDamageText), "30.8");
    EXPECT_EQ(Text(menu().attackRangeText), "3");
    EXPECT_EQ(Text(menu().hpText), "264");
    EXPECT_EQ(Text(menu().attackSpeedText), "1.2");
    EXPECT_EQ(Text(menu().moveSpeedText), "2.7");
    EXPECT_EQ(Text(menu().costText), "20");
    EXPECT_EQ(Text(menu().unitNameText), data.UnitName[0]);
    EXPECT_TRUE(menu().statStar[0]->activeSelf());
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(menu().statStar[i]->activeSelf()) << i;

    // A unit without a record: the panel closes with the error message.
    menu().OpenUnitMenu(11);
    EXPECT_FALSE(screen.Find("Panels/Unit Status")->activeSelf());
    EXPECT_TRUE(screen.Logged("오류!"));
}

}  // namespace
}  // namespace pk::game::testing
