// The lobby screen in the real scene: its amounts, the gold packages, the odds list, the
// settings switches and the back button; and one whole visit driven by fingers, from a swipe
// to the unit page to the start of the battle.
#include <set>

#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"
#include "game/battle/drag_ui.h"
#include "game/battle/in_game_controller.h"
#include "game/data/random_box.h"
#include "game/data/random_box_ui.h"
#include "game/lobby/quit_question.h"
#include "game/lobby/unit_cell_script.h"
#include "game/shell/setting_ui.h"
#include "game/shell/sound_manager.h"
#include "tests/lobby/lobby_screen.h"

namespace pk::game::testing {
namespace {

class LobbyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ready());
        screen.Settle();
    }
    void PressEscape() {
        screen.engine().input.PressKey(kKeyEscape);
        screen.Frames(1);
        screen.engine().input.ReleaseKey(kKeyEscape);
        screen.Frames(1);
    }
    LobbyScreen screen;
};

TEST_F(LobbyTest, TheTopBarFollowsTheAmountsFromTheNextFrame) {
    DataController& data = screen.data();
    data.gold = 1234;
    data.crystal = 56;
    screen.Frames(1);
    EXPECT_EQ(screen.ui().goldText->text, "1234");
    EXPECT_EQ(screen.ui().crystalText->text, "56");
}

TEST_F(LobbyTest, TheOddsListGivesEveryUnitTheSameShare) {
    GameObject* list = screen.ui().probabilityRect.get();
    ASSERT_EQ(list->children().size(), screen.data().UnitName.size());
    ASSERT_EQ(list->children().size(), 12u);
    for (size_t i = 0; i < list->children().size(); ++i) {
        std::vector<pk::Text*> labels;
        list->children()[i]->GetComponentsInChildren<pk::Text>(labels, true);
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0]->text, screen.data().UnitName[i]);
        EXPECT_EQ(labels[1]->text, "8.3%");
    }
}

TEST_F(LobbyTest, TheGoldPanelBuysThePackageWhosePriceItShows) {
    DataController& data = screen.data();
    LobbyUIManager& ui = screen.ui();
    // 449 crystals in memory: too few for package 1 (450), refused at once; enough for package
    // 0 (140), which goes on to ask the backend for the balance.
    data.crystal = 449;
    ui.OnPurchasePanel(1);
    screen.Frames(1);
    EXPECT_EQ(ui.goldIconText->text, "x 68000");
    EXPECT_EQ(ui.purchaseButtonText->text, "450");
    screen.Tap("Panels/Purchase Panel/Box/Buy Button");
    EXPECT_FALSE(ui.purchasePanel->activeSelf());
    EXPECT_TRUE(screen.Logged("보석이 부족합니다"));
    screen.Frames(30);
    EXPECT_EQ(data.crystal, 449);  // the backend was not asked

    ui.OnPurchasePanel(2);
    ui.OnPurchasePanel(0);
    screen.Frames(1);
    EXPECT_EQ(ui.goldIconText->text, "x 20000");
    EXPECT_EQ(ui.purchaseIcon->sprite, ui.goldSprites[0]);
    screen.Tap("Panels/Purchase Panel/Box/Buy Button");
    EXPECT_FALSE(ui.purchasePanel->activeSelf());
    // The backend's balance comes back for the purchase of 140 (the launch account's own).
    EXPECT_TRUE(screen.FramesUntil([&data] { return data.crystal != 449; }));

    // A price that is none of the three buys nothing and closes the panel.
    ui.OnPurchasePanel(1);
    ui.purchaseButtonText->text = "451";
    ui.BuyGold();
    EXPECT_FALSE(ui.purchasePanel->activeSelf());
}

TEST_F(LobbyTest, TheBoxAndCrystalButtonsGoToTheRandomBoxAndTheStore) {
    screen.pages().TabClick(0);
    screen.Settle();
    screen.data().crystal = 99;
    screen.Tap("Paged View/Content/Page 0/Content/Random Box/Random Box Button");
    EXPECT_TRUE(screen.Logged("보석이 부족합니다"));
    // Opened straight from the command line, the lobby has no store session: the store
    // manager refuses the purchase.
    screen.Tap("Paged View/Content/Page 0/Content/Crystal Products/crystal.550");
    EXPECT_TRUE(screen.Logged("IAP Service is not initialized!"));
}

TEST_F(LobbyTest, AUnitWonFromTheBoxIsInTheUnitListOnceTheRevealCloses) {
    DataController& data = screen.data();
    // Nothing owned: whatever the box draws is new.
    data.HeroDictionary.clear();
    screen.units().SetHaveUnit();
    data.randomBox->openRandomBox();
    screen.Frames(90);
    auto* reveal = screen.engine().FindObjectOfType<RandomBoxUI>();
    ASSERT_NE(reveal, nullptr);
    ASSERT_TRUE(reveal->closeButton && reveal->closeButton->activeInHierarchy());
    const int won = reveal->unitNum;
    screen.Press(LobbyScreen::Middle(reveal->closeButton.get()));
    screen.Release();
    screen.Frames(2);

    auto& cells = screen.units().HaveUnitList;
    EXPECT_TRUE(cells[0]->gameObject()->activeSelf());
    EXPECT_EQ(cells[0]->unitNum, won);
    EXPECT_FALSE(cells[1]->gameObject()->activeSelf());
}

TEST_F(LobbyTest, TheSettingsSwitchesShowTheStoredPreferencesAndFlipThem) {
    Prefs& prefs = screen.engine().prefs;
    ASSERT_FALSE(prefs.HasKey(SoundManager::kSfxKey));
    screen.Tap("Top Bar/Setting Button");
    auto* settings = screen.engine().FindObjectOfType<SettingUI>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->sfxSwitchOnObject->activeSelf());
    EXPECT_FALSE(settings->sfxSwitchOffObject->activeSelf());
    EXPECT_TRUE(settings->bgmSwitchOnObject->activeSelf());

    screen.Tap("Panels/Setting Panel/Box/Music/Switch");
    EXPECT_EQ(prefs.GetInt(SoundManager::kBgmKey, -1), 0);
    EXPECT_FALSE(settings->bgmSwitchOnObject->activeSelf());
    EXPECT_TRUE(settings->bgmSwitchOffObject->activeSelf());
    EXPECT_EQ(settings->bgmIconImage->sprite, settings->bgmOffSprite);
    screen.Tap("Panels/Setting Panel/Box/Music/Switch");
    EXPECT_EQ(prefs.GetInt(SoundManager::kBgmKey, -1), 1);
    EXPECT_TRUE(SoundManager::Instance->onBGM);
    EXPECT_EQ(settings->bgmIconImage->sprite, settings->bgmOnSprite);

    // Shown again, the panel reads the preferences afresh.
    screen.Tap("Panels/Setting Panel/Box/Close Button");
    prefs.SetInt(SoundManager::kSfxKey, 0);
    screen.Tap("Top Bar/Setting Button");
    EXPECT_EQ(settings->onSFX, 0);
    EXPECT_TRUE(settings->sfxSwitchOffObject->activeSelf());
    EXPECT_EQ(settings->sfxIconImage->sprite, settings->sfxOffSprite);
}

TEST_F(LobbyTest, TheBackButtonClosesTheOpenPanelElseAsksWhetherToQuit) {
    auto* question = screen.engine().FindObjectOfType<QuitQuestion>(true);
    ASSERT_NE(question, nullptr);
    bool quit = false;
    question->quit = [&quit] { quit = true; };
    GameObject* asked = question->questionPanel.get();

    screen.Tap("Top Bar/Setting Button");
    PressEscape();
    EXPECT_FALSE(screen.Find("Panels/Setting Panel")->activeSelf());
    EXPECT_FALSE(asked->activeSelf());

    PressEscape();
    EXPECT_TRUE(asked->activeSelf());
    PressEscape();
    EXPECT_FALSE(asked->activeSelf());
    EXPECT_FALSE(quit);

    // In selection mode the back button ends it.
    screen.units().OpenUnitMenu(1);
    screen.Frames(1);
    screen.Tap("Panels/Unit Status/Box/Selection Button");
    ASSERT_TRUE(screen.units().selectedButton[0]->interactable);
    PressEscape();
    EXPECT_FALSE(screen.units().selectedButton[0]->interactable);
    EXPECT_TRUE(screen.units().tapButton[0]->interactable);
    EXPECT_FALSE(asked->activeSelf());

    PressEscape();
    screen.Tap("Panels/Quit Question/Box/Stay Button");
    EXPECT_FALSE(asked->activeSelf());
    EXPECT_FALSE(quit);
    PressEscape();
    screen.Tap("Panels/Quit Question/Box/Quit Button");
    EXPECT_TRUE(quit);
}

TEST_F(LobbyTest, APlayerSwipesToTheUnitsLevelsOnePlacesItPicksAStageAndStartsTheBattle) {
    DataController& data = screen.data();
    data.gold = 5000;
    data.StageProgress = {"1", "120"};
    const Vec2 middle = LobbyScreen::Middle(screen.Find("Paged View"));

    // Swipe from stage select to the unit page.
    ASSERT_EQ(screen.pages().targetIndex, 1);
    screen.Drag(middle, middle + Vec2{-320, 8}, 8);
    screen.Settle();
    ASSERT_EQ(screen.pages().targetIndex, 2);

    // Open unit 4 (third in the owned list) and level it up.
    screen.Tap("Paged View/Content/Page 2/Content/Have Grid/Unit 2");
    ASSERT_TRUE(screen.Find("Panels/Unit Status")->activeSelf());
    ASSERT_EQ(screen.units().selectUnitNum, 4);
    const int price = DataController::LevelUpPrice(0, 1);
    screen.Tap("Panels/Unit Status/Box/Level Up Button");
    EXPECT_EQ(data.HeroDictionary["4"][1], 2);
    EXPECT_EQ(data.gold, 5000 - price);
    EXPECT_EQ(screen.units().levelText->text, "2");

    // Place it in slot 2: it leaves slot 3.
    screen.Tap("Panels/Unit Status/Box/Selection Button");
    screen.Tap("Paged View/Content/Page 2/Content/Selected Grid/Slot 2");
    EXPECT_EQ(data.selectedUnit[2], (FormationRow{4, 0, 2}));
    EXPECT_EQ(data.selectedUnit[3], (FormationRow{0, 0, 0}));

    // Back to stage select, pick stage 1 from the list and start.
    screen.Drag(middle, middle + Vec2{320, -8}, 8);
    screen.Settle();
    ASSERT_EQ(screen.pages().targetIndex, 1);
    screen.Tap("Paged View/Content/Page 1/Content/Stage List Button");
    screen.Tap("Panels/Stage List Panel/Box/Stages/Stage 1");
    EXPECT_EQ(screen.stages().titleText->text, "STAGE 1");
    EXPECT_EQ(screen.stages().progressText->text, "20%");
    screen.Tap("Paged View/Content/Page 1/Content/Start Button");

    ASSERT_TRUE(screen.FramesUntil([] { return bool(InGameController::Instance); }, 30))
        << "the battle did not start";
    screen.Frames(10);
    EXPECT_EQ(data.stage, 1);
    EXPECT_EQ(InGameController::Instance->stage, 1);
    // The battle's cards draw from the formation written in the lobby.
    std::set<int> formation;
    for (const FormationRow& row : data.selectedUnit)
        if (row[0]) formation.insert(row[0]);
    EXPECT_EQ(formation, (std::set<int>{1, 3, 4, 6}));
    auto cards = screen.engine().FindObjectsOfType<DragUI>();
    EXPECT_FALSE(cards.empty());
    for (DragUI* card : cards)
        EXPECT_TRUE(formation.count(card->unitNum)) << card->unitNum;
}

// The reveal tells a unit the player did not own before from a spare copy, which it counts
// toward the next upgrade.
TEST(LobbyReveal, SaysNewForAFirstCopyAndCountsASpare) {
    LobbyScreen screen;
    ASSERT_TRUE(screen.ready());
    screen.Settle();
    DataController& data = screen.data();
    ASSERT_EQ(data.HeroDictionary.count("9"), 0u);
    for (const char* expected : {"NEW!", "강화 재료 1/2", "강화 재료 2/2"}) {
        SCOPED_TRACE(expected);
        data.OpenRandomBox(StageEnemyTable{{9, 0}});
        screen.Frames(80);
        auto* reveal = screen.engine().FindObjectOfType<RandomBoxUI>();
        ASSERT_NE(reveal, nullptr);
        bool shown = false;
        std::vector<pk::Text*> texts;
        reveal->gameObject()->GetComponentsInChildren(texts);
        for (pk::Text* text : texts)
            shown = shown || (text->isActiveAndEnabled() && text->text == expected);
        EXPECT_TRUE(shown);
        reveal->OnCloseButton();
        screen.Frames(2);
    }
}

// The lobby's header shows every name it gets: too long for its place, it ends in an ellipsis
// inside the place; stored in an older form (single jamo decomposed), it shows as typed.
TEST(LobbyHeader, ShowsLongNamesWithAnEllipsisAndSingleJamoAsTyped) {
    LobbyScreen screen;
    ASSERT_TRUE(screen.ready());
    struct Case {
        const char* stored;
        const char* shownStart;
        bool cut;
    } cases[] = {
        {"WWWWWWWWWWWWWWWWWWWWWWWWW", "WWWWWW", true},
        {"\u110F\u110F\u110F맨", "ㅋㅋㅋ맨", false},
        {"전설의성지기용사님", "전설의성지기용사님", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownStart);
        screen.data().userName = c.stored;
        screen.ui().SetEnabled(false);  // shows the name when enabled again
        screen.ui().SetEnabled(true);
        screen.Frames(2);
        const pk::Text& label = *screen.ui().displayNameText;
        const std::string shown = label.ShownText();
        EXPECT_EQ(shown.rfind(c.shownStart, 0), 0u) << shown;
        EXPECT_EQ(shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "\u2026") == 0, c.cut)
            << shown;
        EXPECT_LE(label.PreferredSize().x, label.rectTransform()->rect().width + 0.5f);
        for (char32_t ch : DecodeUtf8(shown))
            EXPECT_TRUE(pk::Text::CanDraw(ch)) << uint32_t(ch);
    }
}

}  // namespace
}  // namespace pk::game::testing
