/*
 * Shows the two sound preferences as switches and flips them on a press. OnEnable loads both
 * values and draws them; each button changes the local value, passes it to the sound manager and
 * redraws its own switch.
 */
#include "game/shell/setting_ui.h"

#include "engine/core/engine.h"
#include "game/shell/sound_manager.h"

namespace pk::game {
namespace {

void DrawSwitch(bool on, const Ref<Image>& icon, const SpriteRef& onSprite,
                const SpriteRef& offSprite, const Ref<GameObject>& onObject,
                const Ref<GameObject>& offObject) {
    // Each part is optional, so a switch may lack its icon or either object.
    if (icon) icon->sprite = on ? onSprite : offSprite;
    if (onObject) onObject->SetActive(on);
    if (offObject) offObject->SetActive(!on);
}

}  // namespace

void SettingUI::OnEnable() {
    onSFX = engine().prefs.GetInt(SoundManager::kSfxKey, 1);
    onBGM = engine().prefs.GetInt(SoundManager::kBgmKey, 1);
    DrawSFX();
    DrawBGM();
}

void SettingUI::DrawSFX() {
    DrawSwitch(onSFX == 1, sfxIconImage, sfxOnSprite, sfxOffSprite, sfxSwitchOnObject,
               sfxSwitchOffObject);
}

void SettingUI::DrawBGM() {
    DrawSwitch(onBGM == 1, bgmIconImage, bgmOnSprite, bgmOffSprite, bgmSwitchOnObject,
               bgmSwitchOffObject);
}

void SettingUI::OnSFXButton() {
    // A value other than 1 counts as off, so pressing then gives 1. With no sound manager the
    // drawing still changes, but nothing is stored.
    onSFX = onSFX == 1 ? 0 : 1;
    if (SoundManager* sound = SoundManager::Instance.get()) sound->SetSFX(onSFX == 1);
    DrawSFX();
}

void SettingUI::OnBGMButton() {
    onBGM = onBGM == 1 ? 0 : 1;
    if (SoundManager* sound = SoundManager::Instance.get()) sound->SetBGM(onBGM == 1);
    DrawBGM();
}

}  // namespace pk::game
