// The lobby's top bar (display name, gold, crystals, the settings control) and the settings
// panel it opens.
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/art.h"
#include "game/lobby/lobby_ui_manager.h"
#include "game/scenes/lobby_layout.h"
#include "game/scenes/lobby_parts.h"
#include "game/scenes/lobby_ui_parts.h"
#include "game/shell/setting_ui.h"

namespace pk::game {

using namespace lobby_ui;

namespace {

constexpr float kBarHeight = 150;

// One amount of the bar: an icon and the number right of it, in a share of the bar's width.
Text* Amount(Engine& e, GameObject* bar, const char* name, float from, float to,
             const SpriteRef& icon, Color ink) {
    GameObject* cell = Box(e, name, bar, {{from, 0}, {to, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    GameObject* frame = Box(e, "Frame", cell, Fill(8, 30, 8, 30));
    Picture(frame, Art().panelInset, Color::Hex(0x1a1022));
    Icon(e, "Icon", frame, icon, At({0, 0.5f}, {0, 0.5f}, {8, 0}, {64, 64}));
    return Label(e, "Value", frame, Fill(76, 0, 12, 0), "0", 40, ink, TextAnchor::MiddleRight,
                 true);
}

// One switch row of the settings panel: its icon, its name and an on/off switch.
struct SwitchParts {
    Image* icon;
    GameObject* on;
    GameObject* off;
};
SwitchParts SwitchRow(Engine& e, GameObject* box, const char* name, const char* caption, float y,
                      std::function<void()> flip) {
    GameObject* row = Box(e, name, box, TopRow(y, 140, 60));
    Image* icon = Icon(e, "Icon", row, nullptr, At({0, 0.5f}, {0, 0.5f}, {0, 0}, {96, 96}));
    Label(e, "Caption", row, Fill(120, 0, 260, 0), caption, 48, kInk, TextAnchor::MiddleLeft, true);
    Button* button = MakeButton(e, "Switch", row, At({1, 0.5f}, {1, 0.5f}, {0, 0}, {220, 110}),
                                false, kUiClick, std::move(flip));
    // The two positions look apart at a glance: a lit green face with the knob on the right,
    // a dark one with the knob on the left.
    const GameArt& art = Art();
    GameObject* on = Box(e, "On", button->gameObject(), Fill());
    Picture(on, art.buttonPrimary, Color::Hex(0x4a9a3c));
    Picture(Box(e, "Knob", on, At({1, 0.5f}, {1, 0.5f}, {-14, 0}, {64, 64})), nullptr, kInk);
    Label(e, "Label", on, Fill(16, 0, 84, 0), "ON", 46, kInk, TextAnchor::MiddleCenter, true);
    GameObject* off = Box(e, "Off", button->gameObject(), Fill());
    Picture(off, art.panelInset, Color::Hex(0x1a1022));
    Picture(Box(e, "Knob", off, At({0, 0.5f}, {0, 0.5f}, {14, 0}, {64, 64})), nullptr, kMuted);
    Label(e, "Label", off, Fill(84, 0, 16, 0), "OFF", 46, kMuted, TextAnchor::MiddleCenter, true);
    return {icon, on, off};
}

GameObject* BuildSettings(Engine& e, LobbyParts& parts) {
    const GameArt& art = Art();
    GameObject* overlay = Overlay(e, "Setting Panel", parts.overlays);
    GameObject* box = DialogBox(e, overlay, 820, 640);
    Label(e, "Title", box, At({0.5f, 1}, {0, -90}, {600, 90}), "설정", 64, kGoldInk,
          TextAnchor::MiddleCenter, true);
    CloseButton(e, box, overlay);

    auto* settings = overlay->AddComponent<SettingUI>();
    Ref<SettingUI> s = settings;
    SwitchParts bgm = SwitchRow(e, box, "Music", "배경음", 200, [s] {
        if (s) s->OnBGMButton();
    });
    SwitchParts sfx = SwitchRow(e, box, "Effects", "효과음", 370, [s] {
        if (s) s->OnSFXButton();
    });
    settings->bgmIconImage = bgm.icon;
    settings->bgmSwitchOnObject = bgm.on;
    settings->bgmSwitchOffObject = bgm.off;
    settings->bgmOnSprite = art.iconMusicOn;
    settings->bgmOffSprite = art.iconMusicOff;
    settings->sfxIconImage = sfx.icon;
    settings->sfxSwitchOnObject = sfx.on;
    settings->sfxSwitchOffObject = sfx.off;
    settings->sfxOnSprite = art.iconSoundOn;
    settings->sfxOffSprite = art.iconSoundOff;
    return overlay;
}

}  // namespace

void BuildTopBar(Engine& e, LobbyParts& parts) {
    const GameArt& art = Art();
    GameObject* bar = Box(e, "Top Bar", parts.canvas, TopRow(0, kBarHeight));
    Picture(bar, art.panelDark, Color::Hex(0x2a2434), true);

    LobbyUIManager* ui = parts.ui;
    // A long name gets a smaller font, and past the smallest ends in an ellipsis.
    GameObject* name =
        Box(e, "Display Name", bar, {{0, 0}, {0.26f, 1}, {0.5f, 0.5f}, {12, 0}, {-24, 0}});
    name->AddComponent<RectMask>();
    ui->displayNameText =
        Label(e, "Text", name, Fill(), "", 40, kInk, TextAnchor::MiddleLeft, true);
    ui->displayNameText->wrap = false;
    ui->displayNameText->ellipsis = true;
    auto* fit = ui->displayNameText->gameObject()->AddComponent<ShrinkToFit>();
    fit->fontSize = 40;
    // Nine Hangul syllables fit at this size even in the wide fallback face.
    fit->minSize = 18;
    // The two amounts get the same width.
    ui->goldText = Amount(e, bar, "Gold", 0.26f, 0.55f, art.iconGold, kGoldInk);
    ui->crystalText = Amount(e, bar, "Crystal", 0.55f, 0.84f, art.iconCrystal, kCrystalInk);
    // Large amounts on a narrow screen get a smaller font rather than run over their icons,
    // both the same.
    auto* amounts = bar->AddComponent<ShrinkTogether>();
    amounts->labels = {ui->goldText, ui->crystalText};
    amounts->fontSize = 40;
    GameObject* settings = BuildSettings(e, parts);
    Button* open =
        MakeButton(e, "Setting Button", bar, {{0.84f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-24, -36}},
                   false, kUiClick, [o = Ref<GameObject>(settings)] {
                       if (o) o->SetActive(true);
                   });
    Icon(e, "Icon", open->gameObject(), art.iconSoundOn, At({0.5f, 0.5f}, {0, 0}, {64, 64}));
    parts.panels.push_back(settings);
}

}  // namespace pk::game
