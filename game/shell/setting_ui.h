#pragma once
// The lobby's settings panel: the music and effects switches. Each time it is shown it reads
// the preferences "BGM" and "SFX" afresh (default 1, on); a press flips its copy and tells the
// sound manager, which writes the preference and applies it. Each switch is drawn as an
// on-object or an off-object, with an icon that follows.
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"

namespace pk::game {

class SettingUI : public Component {
  public:
    // Scene-set.
    Ref<GameObject> sfxSwitchOnObject, sfxSwitchOffObject;
    Ref<GameObject> bgmSwitchOnObject, bgmSwitchOffObject;
    SpriteRef sfxOnSprite, sfxOffSprite;
    SpriteRef bgmOnSprite, bgmOffSprite;
    Ref<Image> sfxIconImage, bgmIconImage;

    int onSFX = 1;  // 1 on, anything else off
    int onBGM = 1;

    void OnSFXButton();
    void OnBGMButton();

  protected:
    void OnEnable() override;

  private:
    void DrawSFX();
    void DrawBGM();
};

}  // namespace pk::game
