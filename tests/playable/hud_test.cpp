#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/battle/in_game_ui_manager.h"
#include "game/battle/stat.h"
#include "game/shell/sound_manager.h"
#include "tests/playable/play_fixture.h"

namespace pk::game::testing {
namespace {

struct Hud {
    PlayField field;
    InGameUIManager* ui = nullptr;

    Hud() {
        GameObject* o = field.engine().CreateObject("HUD", field.canvasObject());
        ui = o->AddComponent<InGameUIManager>();
        ui->inGameGoldText = field.MakeLabel("Gold");
        ui->unitCountText = field.MakeLabel("Units");
        ui->TimerText = field.MakeLabel("Timer");
        ui->scoreText = field.MakeLabel("Score");
        ui->upgradeText = field.MakeLabel("Upgrade");
        field.Frames(1);
    }
};

TEST(Hud, TheKeepsHitPointsAndTheirBarAndZeroOnceItHasFallen) {
    Hud hud;
    GameObject* strip = hud.field.engine().CreateObject("Keep Bar", hud.field.canvasObject());
    auto* bar = strip->AddComponent<Slider>();
    hud.ui->keepHPBar = bar;
    hud.ui->keepHPText = hud.field.MakeLabel("Keep HP");
    InGameController& game = hud.field.game();
    Stat* keep = game.player->GetComponent<Stat>();
    GameObject* panel = hud.field.engine().CreateObject("Result Panel");
    panel->SetActive(false);
    game.gameOverPanel = panel;
    struct Case {
        float hp;
        bool over;
        const char* shown;
        float fraction;
    } cases[] = {{1e6f, false, "999999", 1},  // six digits at most
                 {250000.4f, false, "250001", 0.25f},
                 {1e30f, false, "999999", 1},
                 {-5, false, "0", 0},
                 {11, true, "0", 0}};
    for (const Case& c : cases) {
        keep->currentHP = c.hp;
        // The keep still has 11 hit points here, so the zero comes from the visible result panel.
        // This row is last because nothing hides the panel again.
        if (c.over) {
            game.SetPause(false);
            panel->SetActive(true);
        }
        hud.field.Frames(1);
        EXPECT_EQ(hud.ui->keepHPText->text, c.shown) << c.hp;
        EXPECT_NEAR(bar->value(), c.fraction, 1e-4f) << c.hp;
    }
}

// The raise costs 25 for each place under the present cap: 4 x 25 = 100.
TEST(Hud, LabelsAtTheStart) {
    Hud hud;
    EXPECT_EQ(hud.ui->inGameGoldText->text, "50");
    EXPECT_EQ(hud.ui->unitCountText->text, "0/4");
    EXPECT_EQ(hud.ui->TimerText->text, "0:00");
    EXPECT_EQ(hud.ui->scoreText->text, "0");
    EXPECT_EQ(hud.ui->upgradeText->text, "100");
}

// Built without Hud, whose constructor already runs a frame: the stage has to be changed before
// the battle gets its first one. The count leaves out one list entry that is no deployed unit, and
// must not fall to -1 if that entry was never added.
TEST(Hud, ABattleThatNeverStartedShowsNoUnits) {
    PlayField field;
    field.data().stage = 5;  // no such stage: the battle shows "Error" and never starts
    GameObject* o = field.engine().CreateObject("HUD", field.canvasObject());
    auto* ui = o->AddComponent<InGameUIManager>();
    ui->unitCountText = field.MakeLabel("Units");
    field.Frames(1);
    ASSERT_FALSE(field.game().gameState);
    EXPECT_EQ(ui->unitCountText->text, "0/4");
}

TEST(Hud, LabelsFollowTheBattleAlsoWhenItIsOver) {
    Hud hud;
    InGameController& game = hud.field.game();
    game.ingameGold = 73;
    game.killedEnemiesCount = 12;
    game.maxUnitCount = 7;
    game.friendlyList.push_back(hud.field.engine().CreateObject("Deployed"));
    // Stops the battle, so that the clock keeps the time set next.
    game.SetPause(false);
    game.time = 75.4f;
    hud.field.Frames(1);
    EXPECT_EQ(hud.ui->inGameGoldText->text, "73");
    EXPECT_EQ(hud.ui->unitCountText->text, "1/7");
    EXPECT_EQ(hud.ui->TimerText->text, "1:15");
    EXPECT_EQ(hud.ui->scoreText->text, "12");
    // The price follows the cap set above: 7 x 25.
    EXPECT_EQ(hud.ui->upgradeText->text, "175");
}

// Rounding comes before the split into minutes and seconds, so 59.5 becomes 60 and shows 1:00,
// never 0:60. Ties go to the even second: 58.5 to 58, 1.5 to 2. The result panel cuts its times
// off instead.
TEST(Hud, ClockRoundsToTheNearestSecondTiesToEven) {
    struct Case {
        float seconds;
        const char* shown;
    } cases[] = {{59.5f, "1:00"}, {58.5f, "0:58"}, {0.49f, "0:00"},   {0.5f, "0:00"},
                 {1.5f, "0:02"},  {75.4f, "1:15"}, {599.6f, "10:00"}, {600, "10:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(InGameUIManager::ClockText(c.seconds), c.shown) << c.seconds;
}

TEST(Hud, CapRaiseButton) {
    struct Case {
        int gold, cap;
        int goldAfter, capAfter;
        bool message;
        const char* priceAfter;
    } cases[] = {
        {99, 4, 99, 4, true, "100"},     // below the fixed 100: told so
        {99, 3, 99, 3, true, "75"},      // even when the price itself would be affordable
        {100, 4, 0, 5, false, "125"},    // the first raise
        {110, 5, 110, 5, false, "125"},  // above 100 but short of 125: nothing, no message
        {125, 5, 0, 6, false, "150"},
    };
    for (const Case& c : cases) {
        Hud hud;
        InGameController& game = hud.field.game();
        game.ingameGold = c.gold;
        game.maxUnitCount = c.cap;
        size_t linesBefore = hud.field.log().lines().size();
        hud.ui->LevelUpButton();
        hud.field.Frames(1);
        EXPECT_EQ(game.ingameGold, c.goldAfter) << c.gold << " gold, cap " << c.cap;
        EXPECT_EQ(game.maxUnitCount, c.capAfter) << c.gold << " gold, cap " << c.cap;
        EXPECT_EQ(hud.field.log().Count("골드가 부족합니다"), c.message ? 1 : 0) << c.gold;
        if (!c.message) {
            EXPECT_EQ(hud.field.log().lines().size(), linesBefore) << c.gold;
        }
        EXPECT_EQ(hud.ui->upgradeText->text, c.priceAfter) << c.gold;
    }
}

TEST(Hud, SoundSwitchesFlipTheSoundManagerAndShowItsState) {
    Hud hud;
    Engine& e = hud.field.engine();
    GameObject* o = e.CreateObject("Sound Manager");
    auto* music = o->AddComponent<AudioSource>();
    auto* sound = o->AddComponent<SoundManager>();
    // One source stands for both the lobby and the battle music, so its mute flag shows the switch
    // whichever of them is playing.
    sound->lobbyAudio = sound->inGameAudio = music;
    // Two blank sprites, told apart only by being different objects.
    auto on = std::make_shared<Sprite>(), off = std::make_shared<Sprite>();
    hud.ui->musicIcon = CreateUIObject(e, "Music", hud.field.canvasObject())->AddComponent<Image>();
    hud.ui->effectIcon =
        CreateUIObject(e, "Effect", hud.field.canvasObject())->AddComponent<Image>();
    hud.ui->musicOn = hud.ui->effectOn = on;
    hud.ui->musicOff = hud.ui->effectOff = off;
    hud.field.Frames(1);
    EXPECT_EQ(hud.ui->musicIcon->sprite, on);

    hud.ui->MusicSwitchButton();
    hud.field.Frames(1);
    // The default of -1 is neither on nor off, so a setting that was never written fails the
    // check.
    EXPECT_EQ(e.prefs.GetInt("BGM", -1), 0);
    EXPECT_TRUE(music->mute);
    EXPECT_EQ(hud.ui->musicIcon->sprite, off);
    EXPECT_EQ(hud.ui->effectIcon->sprite, on);

    hud.ui->EffectSwitchButton();
    // A second press turns the music back on while the effects stay off, which shows that the two
    // switches do not touch each other's setting.
    hud.ui->MusicSwitchButton();
    hud.field.Frames(1);
    EXPECT_EQ(e.prefs.GetInt("SFX", -1), 0);
    EXPECT_EQ(e.prefs.GetInt("BGM", -1), 1);
    EXPECT_FALSE(music->mute);
    EXPECT_EQ(hud.ui->musicIcon->sprite, on);
    EXPECT_EQ(hud.ui->effectIcon->sprite, off);
}

}  // namespace
}  // namespace pk::game::testing
