#include "game/scenes/ingame_ui.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/scene/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/battle/battle_time_controls.h"
#include "game/battle/card_feedback.h"
#include "game/battle/deploy_hint.h"
#include "game/battle/drag_ui.h"
#include "game/battle/edge_markers.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/hero_panel_ui.h"
#include "game/battle/hp_slider.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/in_game_ui_manager.h"
#include "game/battle/wave_indicator.h"
#include "game/content/art.h"
#include "game/scenes/ingame_scene.h"
#include "game/scenes/lobby_layout.h"
#include "game/scenes/shell_objects.h"
#include "game/scenes/ui_parts.h"
#include "game/shell/resources.h"
#include "game/shell/scene_loader.h"
#include "game/shell/sound_manager.h"

namespace pk::game {
namespace {

// Canvas units (the canvas is 1920 high, 1080 wide on a 9:16 screen).
constexpr float kTopBarHeight = 150;
constexpr float kKeepStripHeight = 64;  // the keep's hit points, just under the top bar
// 150 + 64 = 214 from the top edge. The button row is placed from this sum and BuildEdgeMarkers
// uses it as its top inset, so a change to either height moves both.
constexpr float kHudTop = kTopBarHeight + kKeepStripHeight;
constexpr float kCardPanelHeight = 340;
constexpr int kCardSlots = 4;
constexpr Vec2 kCardSize{216, 280};
// Also the margin left at each end of the card row when FitRowToWidth decides whether the row
// fits.
constexpr float kCardGap = 30;
constexpr Vec2 kHpBarSize{96, 18};
// The row of buttons under the keep's strip, then the line counting down to the next wave,
// then the pause banner: each below the other, so none covers another on a narrow screen.
constexpr float kButtonRowTop = kHudTop + 20;
constexpr float kButtonSize = 96;
// The offsets chain downwards: the buttons start at 234, this line at 344 and the pause banner at
// 416, so a taller element pushes down whatever is placed below it.
constexpr float kNextWaveTop = kButtonRowTop + kButtonSize + 14;
constexpr float kNextWaveHeight = 56;
constexpr float kPausedBannerTop = kNextWaveTop + kNextWaveHeight + 16;
constexpr float kPausedBannerHeight = 100;
// The banner of an arriving wave sits below the pause banner: both can show at once.
constexpr float kWaveBannerCentre = kPausedBannerTop + kPausedBannerHeight + 30 + 60;

// Shrinks a row laid out for the reference width, with its margins, so that it also fits a
// screen narrower than 9:16.
class FitRowToWidth : public Component {
  public:
    // The rectangle whose width is the limit. BuildCardPanel passes the panel itself, while the
    // scale goes on the slots object inside it, so the panel's background keeps the full width.
    RectTransform* area = nullptr;
    // Width of the row including its outer margins; it is a divisor, so it must stay above zero.
    float rowWidth = 1;

  protected:
    void LateUpdate() override {
        // Capped at 1, so a wide screen never enlarges the row. With a row of 1014, a width of
        // 1080 gives 1 and a width of 900 gives about 0.89.
        float s = std::min(1.0f, area->rect().width / rowWidth);
        // Both axes get the same factor, so the cards shrink without being distorted.
        gameObject()->localScale = {s, s};
    }
};

// Adds a second listener next to the button's own action. The capture is a Ref rather than the raw
// pointer, so a press after the manager is gone does nothing.
void ClickSound(Button* button, InGameUIManager* ui, int sound) {
    Ref<InGameUIManager> target = ui;
    button->onClick.AddListener([target, sound] {
        if (target) target->UISoundButton(sound);
    });
}

// One figure of the top bar: a caption over a value, with an optional icon.
Text* Stat(Engine& e, GameObject* bar, int column, const std::string& caption,
           const SpriteRef& icon, Color valueColor) {
    const float width = 1.0f / 4;
    GameObject* cell = CreateUIObject(e, caption, bar);
    auto* rt = cell->GetComponent<RectTransform>();
    rt->anchorMin = {width * column, 0};
    rt->anchorMax = {width * (column + 1), 1};
    rt->sizeDelta = {0, 0};
    // Low enough in the bar to stay clear of the frame-rate strip along the screen's top.
    Label(e, "Caption", cell, {0.5f, 1}, {0, -54}, {250, 34}, caption, 28, kMuted);
    // With an icon the number starts just right of it.
    float valueX = icon ? 64 : 0;
    if (icon) Icon(e, "Icon", cell, icon, {0.5f, 0}, {-70, 46}, 56, kManaInk);
    return Label(e, "Value", cell, {0.5f, 0}, {valueX, 46}, {200, 64}, "", 54, valueColor,
                 icon ? TextAnchor::MiddleLeft : TextAnchor::MiddleCenter, true);
}

// Makes a placed rectangle a bar: a frame with a fill in this colour, full at first.
Slider* FillBar(Engine& e, GameObject* track, const SpriteRef& fill, Color fallback) {
    Picture(track, Art().hpFrame, Color::Hex(0x1a1022));
    GameObject* area = Stretch(e, "Fill Area", track);
    // The fill area is inset by the same amount on all four sides, so the frame stays visible
    // around a full bar.
    area->GetComponent<RectTransform>()->SetOffsetMin({kUiSliceScale, kUiSliceScale});
    area->GetComponent<RectTransform>()->SetOffsetMax({-kUiSliceScale, -kUiSliceScale});
    GameObject* fillObject = Stretch(e, "Fill", area);
    Picture(fillObject, fill, fallback);
    auto* slider = track->AddComponent<Slider>();
    // The slider drives the inner fill, not the track, so the value has to be set after this link
    // is made.
    slider->fillRect = fillObject->GetComponent<RectTransform>();
    // These bars only display a value: the player cannot drag them, and without a transition their
    // state does not alter their look.
    slider->interactable = false;
    slider->transition = Selectable::Transition::None;
    // Set without notifying, as this is the starting state and not a change in value.
    slider->SetValueWithoutNotify(1);
    return slider;
}

// The keep's hit points under the top bar: the keep, its bar and its number.
void BuildKeepStrip(Engine& e, GameObject* hud, InGameUIManager* ui) {
    const GameArt& art = Art();
    GameObject* strip = CreateUIObject(e, "Keep Strip", hud);
    auto* rt = strip->GetComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->anchoredPosition = {0, -kTopBarHeight};
    rt->sizeDelta = {0, kKeepStripHeight};
    Picture(strip, nullptr, Color::Hex(0x1a1022, 0.78f), true);
    Icon(e, "Keep", strip, art.keep, {0, 0.5f}, {52, 4}, 60, kInk);
    GameObject* track = CreateUIObject(e, "Keep HP Bar", strip);
    auto* trackRect = track->GetComponent<RectTransform>();
    trackRect->anchorMin = {0, 0.5f};
    trackRect->anchorMax = {1, 0.5f};
    // The bar stretches with the strip between fixed margins: 96 on the left clears the keep icon,
    // which ends at 82, and 190 on the right clears the number's box, which begins 181 from the
    // edge. On a 1080 wide strip that leaves 794.
    trackRect->SetOffsetMin({96, -15});
    trackRect->SetOffsetMax({-190, 15});
    ui->keepHPBar = FillBar(e, track, art.hpFillFriend, Color::Hex(0x76b44a));
    // The frame is the Image that FillBar put on the track, so this lookup must come after that
    // call.
    ui->keepHPFrame = track->GetComponent<Image>();
    ui->keepHPText = Label(e, "Keep HP", strip, {1, 0.5f}, {-96, 0}, {170, 56}, "", 40, kInk,
                           TextAnchor::MiddleRight, true);
    // Six digits (a keep made unbreakable for a stress run) in a smaller font.
    ui->keepHPText->gameObject()->AddComponent<ShrinkToFit>()->fontSize = 40;
}

void BuildTopBar(Engine& e, GameObject* hud, InGameUIManager* ui) {
    const GameArt& art = Art();
    GameObject* bar = CreateUIObject(e, "Top Bar", hud);
    auto* rt = bar->GetComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, kTopBarHeight};
    Picture(bar, art.panelDark, Color::Hex(0x2a2434, 0.9f), true);

    // The column numbers set the order from left to right. Only the first figure has an icon, so
    // it alone is left aligned.
    ui->inGameGoldText = Stat(e, bar, 0, "마나", art.iconMana, kManaInk);
    ui->unitCountText = Stat(e, bar, 1, "유닛", nullptr, kInk);
    ui->TimerText = Stat(e, bar, 2, "시간", nullptr, kInk);
    ui->scoreText = Stat(e, bar, 3, "처치", nullptr, kInk);
    BuildKeepStrip(e, hud, ui);
}

void BuildButtons(Engine& e, GameObject* hud, InGameUIManager* ui) {
    const GameArt& art = Art();
    Ref<InGameUIManager> target = ui;

    // Back to the lobby: under the top bar on the left.
    Button* lobby = MakeButton(e, "Lobby Button", hud, {0, 1}, {0, 1}, {24, -kButtonRowTop},
                               {240, kButtonSize}, false);
    Icon(e, "Icon", lobby->gameObject(), art.iconBack, {0, 0.5f}, {52, 0}, 48, kInk);
    // The word clear of the arrow: it starts right of the icon's 76.
    Label(e, "Label", lobby->gameObject(), {0.5f, 0.5f}, {34, 0}, {150, 60}, "나가기", 40, kInk);
    lobby->onClick.AddListener([target] {
        if (target) target->OnLobbyButton();
    });
    ClickSound(lobby, ui, kUiClick);

    // The two sound switches: under the top bar on the right.
    struct Switch {
        const char* name;
        float x;
        // Address of the manager's own field, so the loop below can store each new icon straight
        // into it.
        Ref<Image>* icon;
        // Pointer to the member function the button calls, which lets both switches share one
        // loop.
        void (InGameUIManager::*flip)();
    } switches[] = {
        {"Music Button", -24 - kButtonSize - 16, &ui->musicIcon,
         &InGameUIManager::MusicSwitchButton},
        {"Effect Button", -24, &ui->effectIcon, &InGameUIManager::EffectSwitchButton},
    };
    for (const Switch& s : switches) {
        Button* b = MakeButton(e, s.name, hud, {1, 1}, {1, 1}, {s.x, -kButtonRowTop},
                               {kButtonSize, kButtonSize}, false);
        *s.icon = Icon(e, "Icon", b->gameObject(), nullptr, {0.5f, 0.5f}, {0, 0}, 56, kInk);
        // Copied out because the listener outlives this function, while the array that s refers to
        // does not.
        auto flip = s.flip;
        b->onClick.AddListener([target, flip] {
            if (target) (target.get()->*flip)();
        });
        ClickSound(b, ui, kUiClick);
    }
    // The icons above are created without a sprite; the manager gets both pictures of each switch
    // here and so can show the one that matches the setting.
    ui->musicOn = art.iconMusicOn;
    ui->musicOff = art.iconMusicOff;
    ui->effectOn = art.iconSoundOn;
    ui->effectOff = art.iconSoundOff;

    // The cap raise: just above the card panel on the right, with its price.
    Button* raise = MakeButton(e, "Level Up Button", hud, {1, 0}, {1, 0},
                               {-24, kCardPanelHeight + 20}, {300, 124}, true);
    GameObject* face = raise->gameObject();
    Label(e, "Label", face, {0.5f, 1}, {0, -36}, {280, 50}, "유닛 +1", 40, kInk,
          TextAnchor::MiddleCenter, true);
    Icon(e, "Mana", face, art.iconMana, {0.5f, 0}, {-42, 36}, 40, kManaInk);
    // The icon ends at -22 and this box starts at -14, so price and icon stay apart at any number
    // of digits.
    ui->upgradeText = Label(e, "Price", face, {0.5f, 0}, {46, 36}, {120, 50}, "", 38, kGoldInk,
                            TextAnchor::MiddleLeft, true);
    raise->onClick.AddListener([target] {
        if (target) target->LevelUpButton();
    });
    // No card is set on this one, unlike the AffordableLook in CardTemplate, which is tied to its
    // DragUI.
    face->AddComponent<AffordableLook>();
    ClickSound(raise, ui, kUiConfirm);
}

// Pause and fast-forward: two small buttons left of the sound switches, a banner while the
// battle stands still, and the pause menu that Escape opens.
void BuildTimeControls(Engine& e, GameObject* hud, GameObject* canvas, InGameUIManager* ui) {
    auto* controls = hud->AddComponent<BattleTimeControls>();
    Ref<BattleTimeControls> target = controls;
    Ref<InGameUIManager> manager = ui;
    const float y = -kButtonRowTop;

    Button* pause =
        MakeButton(e, "Pause Button", hud, {1, 1}, {1, 1}, {-24 - 3 * (kButtonSize + 16), y},
                   {kButtonSize, kButtonSize}, false);
    GameObject* bars =
        Rect(e, "Pause Icon", pause->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 44});
    for (float x : {-12.0f, 12.0f})
        Picture(Rect(e, "Bar", bars, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {12, 44}), nullptr, kInk);
    controls->pauseIcon = bars;
    Text* play = Label(e, "Resume Icon", pause->gameObject(), {0.5f, 0.5f}, {4, 0}, {80, 80}, "▶",
                       48, kGoldInk);
    controls->resumeIcon = play->gameObject();
    play->gameObject()->SetActive(false);
    pause->onClick.AddListener([target] {
        if (target) target->PauseButton();
    });
    ClickSound(pause, ui, kUiClick);

    Button* speed =
        MakeButton(e, "Speed Button", hud, {1, 1}, {1, 1}, {-24 - 2 * (kButtonSize + 16), y},
                   {kButtonSize, kButtonSize}, false);
    controls->speedText = Label(e, "Label", speed->gameObject(), {0.5f, 0.5f}, {0, 0}, {90, 70},
                                "1×", 40, kInk, TextAnchor::MiddleCenter, true);
    speed->onClick.AddListener([target] {
        if (target) target->SpeedButton();
    });
    ClickSound(speed, ui, kUiClick);

    GameObject* banner = Rect(e, "Paused Banner", hud, {0.5f, 1}, {0.5f, 1}, {0, -kPausedBannerTop},
                              {420, kPausedBannerHeight});
    Picture(banner, Art().panelDark, Color::Hex(0x2a2434, 0.9f));
    Label(e, "Label", banner, {0.5f, 0.5f}, {0, 0}, {400, 80}, "일시정지", 52, kGoldInk,
          TextAnchor::MiddleCenter, true);
    banner->SetActive(false);
    controls->pausedBanner = banner;

    // The menu covers the field, so a press on it never reaches the battle.
    GameObject* menu = Stretch(e, "Pause Menu", canvas);
    Picture(menu, nullptr, Color::Hex(0x0c0a12, 0.72f), true);
    menu->AddComponent<ModalPanel>();
    GameObject* box = Rect(e, "Box", menu, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {760, 620});
    Picture(box, Art().panel, Color::Hex(0x464058), true);
    Label(e, "Title", box, {0.5f, 1}, {0, -100}, {700, 120}, "일시정지", 90, kGoldInk,
          TextAnchor::MiddleCenter, true);
    Button* resume =
        MakeButton(e, "Resume Button", box, {0.5f, 1}, {0.5f, 1}, {0, -210}, {520, 140}, true);
    Label(e, "Label", resume->gameObject(), {0.5f, 0.5f}, {0, 0}, {480, 100}, "계속하기", 56, kInk,
          TextAnchor::MiddleCenter, true);
    resume->onClick.AddListener([target] {
        if (target) target->ResumeButton();
    });
    ClickSound(resume, ui, kUiConfirm);
    Button* leave =
        MakeButton(e, "Lobby Button", box, {0.5f, 1}, {0.5f, 1}, {0, -380}, {520, 140}, false);
    Label(e, "Label", leave->gameObject(), {0.5f, 0.5f}, {0, 0}, {480, 100}, "나가기", 56, kInk,
          TextAnchor::MiddleCenter, true);
    leave->onClick.AddListener([manager] {
        if (manager) manager->OnLobbyButton();
    });
    ClickSound(leave, ui, kUiClick);
    menu->SetActive(false);
    controls->pauseMenu = menu;
}

// The unit card: a frame with the portrait and a cost badge; it carries the DragUI.
Template CardTemplate() {
    // The function runs once for each card made from the template, and looks the art up at that
    // time. The card is created without a parent, so whoever instantiates it decides where it
    // goes.
    return Template{"Hero Card", [](Engine& e) {
                        const GameArt& art = Art();
                        GameObject* card = Rect(e, "Hero Card", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f},
                                                {0, 0}, kCardSize);
                        Picture(card, art.card, Color::Hex(0x6e6a80), true);
                        auto* drag = card->AddComponent<DragUI>();
                        GameObject* portrait =
                            Rect(e, "Portrait", card, {0.5f, 1}, {0.5f, 1}, {0, -18}, {168, 168});
                        drag->unitPortrait = Picture(portrait, nullptr, Color::Hex(0x464058));
                        // The portrait box is square; a picture of another shape keeps its
                        // proportions inside it.
                        drag->unitPortrait->preserveAspect = true;
                        GameObject* badge =
                            Rect(e, "Cost Badge", card, {0.5f, 0}, {0.5f, 0}, {0, 14}, {168, 70});
                        Picture(badge, art.cardCostBadge, Color::Hex(0x1e2a64));
                        Icon(e, "Mana", badge, art.iconMana, {0.5f, 0.5f}, {-38, 0}, 44, kManaInk);
                        drag->costText = Label(e, "Cost", badge, {0.5f, 0.5f}, {37, 0}, {90, 60},
                                               "", 44, kInk, TextAnchor::MiddleLeft, true);
                        // Both helpers need the card's DragUI, so it is added before them.
                        card->AddComponent<AffordableLook>()->card = drag;
                        card->AddComponent<DropGhost>()->card = drag;
                        return card;
                    }};
}

void BuildCardPanel(Engine& e, GameObject* canvas, InGameSceneParts& parts) {
    const GameArt& art = Art();
    GameObject* panel = CreateUIObject(e, "Hero Panel", canvas);
    auto* rt = panel->GetComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};
    rt->pivot = {0.5f, 0};
    rt->sizeDelta = {0, kCardPanelHeight};
    Picture(panel, art.panel, Color::Hex(0x464058), true);

    auto* heroPanel = panel->AddComponent<HeroPanelUI>();
    heroPanel->HeroImageTemplate = CardTemplate();
    heroPanel->playerParent = parts.playerTeam;
    // 4 × 216 + 3 × 30 = 954 for the cards and the gaps between them. With a gap at each end the
    // width to fit is 1014, which a 1080 wide canvas holds at full size.
    float row = kCardSlots * kCardSize.x + (kCardSlots - 1) * kCardGap;
    GameObject* slots = Stretch(e, "Slots", panel);
    auto* fit = slots->AddComponent<FitRowToWidth>();
    fit->area = rt;
    fit->rowWidth = row + 2 * kCardGap;
    for (int i = 0; i < kCardSlots; ++i) {
        // Centre of slot i, measured from the middle of the row: -369, -123, 123 and 369. Half a
        // card is added because the slots are placed by their centres.
        float x = -row / 2 + kCardSize.x / 2 + i * (kCardSize.x + kCardGap);
        GameObject* slot = Rect(e, "Slot " + std::to_string(i), slots, {0.5f, 0.5f}, {0.5f, 0.5f},
                                {x, -4}, kCardSize);
        Picture(slot, art.panelInset, Color::Hex(0x2a2434));
        // The list runs from left to right, in slot order.
        heroPanel->backImages.push_back(slot);
    }
}

// A bar that follows a unit: a frame with a fill in the side's colour.
Template HpBarTemplate(const char* name, bool friendly) {
    // The name is captured as a pointer, not copied, so it must outlive the template; the callers
    // pass string literals.
    return Template{name, [name, friendly](Engine& e) {
                        const GameArt& art = Art();
                        GameObject* bar =
                            Rect(e, name, nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kHpBarSize);
                        FillBar(e, bar, friendly ? art.hpFillFriend : art.hpFillFoe,
                                friendly ? Color::Hex(0x76b44a) : Color::Hex(0xd84444));
                        bar->AddComponent<HPSlider>();
                        return bar;
                    }};
}

// The result panel's contents over a dimmed battle.
void BuildResultPanel(Engine& e, InGameSceneParts& parts) {
    const GameArt& art = Art();
    GameObject* root = parts.gameOverPanel;
    auto* panel = root->AddComponent<GameOverPanel>();
    parts.controller->gameOver = panel;
    panel->player = parts.player;
    panel->bullet = parts.bullets;
    if (parts.camera) panel->cam = parts.camera->GetComponent<Camera>();

    Picture(Stretch(e, "Dim", root), nullptr, Color::Hex(0x0c0a12, 0.72f), true);
    root->AddComponent<ModalPanel>();
    GameObject* box = Rect(e, "Box", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {920, 1340});
    Picture(box, art.panel, Color::Hex(0x464058), true);
    // On a screen narrower than 9:16 the box narrows; its contents keep to its middle 800.
    auto* fit = box->AddComponent<FitWidth>();
    fit->maxWidth = 920;
    fit->margin = 20;

    panel->titleText = Label(e, "Title", box, {0.5f, 1}, {0, -110}, {800, 140}, "", 110, kGoldInk,
                             TextAnchor::MiddleCenter, true);

    auto line = [&](const char* caption, float y, Ref<Text>& value) {
        Label(e, caption, box, {0.5f, 1}, {-190, y}, {380, 64}, caption, 44, kMuted,
              TextAnchor::MiddleLeft);
        value = Label(e, std::string(caption) + " Value", box, {0.5f, 1}, {190, y}, {380, 64}, "",
                      50, kInk, TextAnchor::MiddleRight, true);
    };
    line("생존 시간", -250, panel->timeText);
    line("처치한 적", -330, panel->killedEnemiesText);

    Label(e, "Progress Caption", box, {0.5f, 1}, {-190, -420}, {380, 64}, "진행도", 44, kMuted,
          TextAnchor::MiddleLeft);
    panel->progressText = Label(e, "Progress Value", box, {0.5f, 1}, {190, -420}, {380, 64}, "", 50,
                                kInk, TextAnchor::MiddleRight, true);
    GameObject* track = Rect(e, "Progress Bar", box, {0.5f, 1}, {0.5f, 0.5f}, {0, -500}, {760, 48});
    Slider* bar = FillBar(e, track, art.hpFillFriend, Color::Hex(0xdca02a));
    panel->progressBar = bar;

    panel->highTimeText = Label(e, "Best", box, {0.5f, 1}, {0, -580}, {760, 60}, "", 42, kGoldInk,
                                TextAnchor::MiddleCenter);

    Label(e, "Rewards Caption", box, {0.5f, 1}, {0, -680}, {760, 60}, "보상", 46, kMuted);
    GameObject* rewards = Rect(e, "Rewards", box, {0.5f, 1}, {0.5f, 1}, {0, -730}, {780, 260});
    // The blocks shown sit side by side in the middle, however many there are.
    auto* row = rewards->AddComponent<GridLayoutGroup>();
    row->cellSize = {240, 260};
    row->spacing = {30, 0};
    row->childAlignment = TextAnchor::MiddleCenter;
    row->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    row->constraintCount = 1;
    struct Block {
        const char* name;
        float x;
        SpriteRef icon;
        Color fallback;
        const char* caption;
    } blocks[] = {
        {"Gold Reward", -270, art.iconGold, Color::Hex(0xdca02a), "골드"},
        {"Crystal Reward", 0, art.iconCrystal, Color::Hex(0x52d6c8), "보석"},
        {"Unit Reward", 270, art.iconStar, Color::Hex(0xf8e070), "유닛"},
    };
    Ref<Text>* amounts[] = {&panel->goldText, &panel->crystalText, nullptr};
    Ref<GameObject>* objects[] = {&panel->goldReward, &panel->crystalReward, &panel->unitReward};
    for (int i = 0; i < 3; ++i) {
        const Block& b = blocks[i];
        GameObject* block =
            Rect(e, b.name, rewards, {0.5f, 0.5f}, {0.5f, 0.5f}, {b.x, 0}, {240, 260});
        Picture(block, art.panelInset, Color::Hex(0x2a2434));
        Icon(e, "Icon", block, b.icon, {0.5f, 1}, {0, -80}, 96, b.fallback);
        Label(e, "Caption", block, {0.5f, 0}, {0, 100}, {220, 44}, b.caption, 34, kMuted);
        Text* amount = Label(e, "Amount", block, {0.5f, 0}, {0, 46}, {220, 56}, i == 2 ? "1" : "",
                             46, kInk, TextAnchor::MiddleCenter, true);
        if (amounts[i]) *amounts[i] = amount;
        *objects[i] = block;
    }

    Button* back =
        MakeButton(e, "Lobby Button", box, {0.5f, 0}, {0.5f, 0}, {0, 80}, {520, 140}, true);
    Label(e, "Label", back->gameObject(), {0.5f, 0.5f}, {0, 0}, {480, 100}, "로비로", 56, kInk,
          TextAnchor::MiddleCenter, true);
    Ref<GameOverPanel> target = panel;
    back->onClick.AddListener([target] {
        if (target) target->GoLobbySceneButton();
        if (SoundManager* sound = SoundManager::Instance.get()) sound->CreateUISFX(kUiConfirm);
    });
}

}  // namespace

// Arrows at the border of the view for enemies beyond it: under every other part of the HUD.
void BuildEdgeMarkers(Engine& e, GameObject* hud) {
    GameObject* layer = Stretch(e, "Edge Markers", hud);
    // The layer is made after the rest of the HUD and would cover it if it kept its place at the
    // end.
    layer->SetAsFirstSibling();
    auto* markers = layer->AddComponent<EdgeMarkers>();
    markers->arrows = Art().edgeArrows;
    // The insets match the bars at the top and the card panel at the bottom, so the arrows' border
    // is that of the visible field.
    markers->topInset = kHudTop;
    markers->bottomInset = kCardPanelHeight;
}

// The countdown to the next wave between the buttons under the top bar, and the banner of a
// wave as it arrives, over the upper field.
void BuildWaveIndicator(Engine& e, GameObject* hud) {
    auto* waves = hud->AddComponent<WaveIndicator>();
    GameObject* line =
        Rect(e, "Next Wave", hud, {0.5f, 1}, {0.5f, 1}, {0, -kNextWaveTop}, {420, kNextWaveHeight});
    // Only the Image is switched with the text; the line's object stays active, so the check keeps
    // running and the backing can return. The label does not exist yet, so it is linked below.
    line->AddComponent<BackingWhileText>()->backing =
        Picture(line, nullptr, Color::Hex(0x1a1022, 0.72f));
    waves->nextWaveText = Label(e, "Label", line, {0.5f, 0.5f}, {0, 0}, {400, kNextWaveHeight}, "",
                                38, kInk, TextAnchor::MiddleCenter, true);
    line->GetComponent<BackingWhileText>()->text = waves->nextWaveText;
    // Placed by its centre at 606 and 120 high, so it spans 546 to 666 and begins 30 below the
    // pause banner, which ends at 516.
    GameObject* banner =
        Rect(e, "Wave Banner", hud, {0.5f, 1}, {0.5f, 0.5f}, {0, -kWaveBannerCentre}, {560, 120});
    Picture(banner, Art().panelDark, Color::Hex(0x2a2434, 0.9f));
    waves->bannerText = Label(e, "Label", banner, {0.5f, 0.5f}, {0, 0}, {520, 100}, "", 64,
                              Color::Hex(0xf48a6a), TextAnchor::MiddleCenter, true);
    // The group covers the banner's picture and its label, so both can fade as one.
    waves->bannerFade = banner->AddComponent<CanvasGroup>();
    waves->banner = banner;
}

// The first battle's hint, over the cards and the cap raise.
void BuildDeployHint(Engine& e, GameObject* hud) {
    GameObject* line =
        Rect(e, "Deploy Hint", hud, {0.5f, 0}, {0.5f, 0}, {0, kCardPanelHeight + 170}, {860, 84});
    Picture(line, Art().panelDark, Color::Hex(0x1a1022, 0.85f));
    Text* text = Label(e, "Label", line, {0.5f, 0.5f}, {0, 0}, {820, 70}, DeployHint::kText, 44,
                       kGoldInk, TextAnchor::MiddleCenter, true);
    text->gameObject()->AddComponent<ShrinkToFit>()->fontSize = 44;
    line->SetActive(false);
    hud->AddComponent<DeployHint>()->line = line;
}

void BuildInGameUi(Engine& e, InGameSceneParts& parts) {
    RegisterLoadingUi();
    BuildSoundManager(e);
    e.CreateObject("EventSystem")->AddComponent<EventSystem>();

    GameObject* canvas = parts.canvas;
    // HP bars are made under their own layer, so they pass under the HUD and the panels.
    GameObject* bars = Stretch(e, "HP Bars", canvas);
    bars->SetAsFirstSibling();
    InGameController* controller = parts.controller;
    controller->canvas = bars;
    controller->friendlyHPBar = HpBarTemplate("Friendly HP Bar", true);
    controller->enemyHPBar = HpBarTemplate("Enemy HP Bar", false);

    GameObject* hud = Stretch(e, "HUD", canvas);
    auto* ui = hud->AddComponent<InGameUIManager>();
    BuildTopBar(e, hud, ui);
    BuildButtons(e, hud, ui);
    BuildCardPanel(e, canvas, parts);
    BuildTimeControls(e, hud, canvas, ui);
    BuildWaveIndicator(e, hud);
    BuildEdgeMarkers(e, hud);
    BuildDeployHint(e, hud);
    BuildResultPanel(e, parts);
}

}  // namespace pk::game
