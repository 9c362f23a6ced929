#pragma once
// The battle HUD: in-battle gold, deployed units against the cap, the clock, the kills, the
// keep's hit points and the price of the next cap raise, refreshed every frame whether or not
// the battle runs; and the buttons for the cap raise, the way back to the lobby and the sounds.
#include <string>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace pk

namespace pk::game {

class HitFeedback;
class InGameController;
class Stat;

class InGameUIManager : public Component {
  public:
    // Its frame hook only shows the battle; the buttons act whenever pressed.
    static constexpr bool kOnlyLooks = true;
    // Below this much gold the cap-raise button says so, whatever the present price.
    static constexpr int kLevelUpMessageGold = 100;

    // Scene-set.
    Ref<Text> inGameGoldText;
    Ref<Text> unitCountText;
    Ref<Text> TimerText;
    Ref<Text> scoreText;
    Ref<Text> upgradeText;
    // The keep's hit points: a bar, its number, and the bar's frame, which flashes red while
    // the keep is being hit.
    Ref<Slider> keepHPBar;
    Ref<Text> keepHPText;
    Ref<Image> keepHPFrame;
    // The music and effects switches' icons, showing their state.
    Ref<Image> musicIcon;
    Ref<Image> effectIcon;
    SpriteRef musicOn, musicOff, effectOn, effectOff;

    void LevelUpButton();
    void OnLobbyButton();
    void UISoundButton(int sfxClipIndex);
    void EffectSoundButton(int sfxClipIndex);
    // Flip the sound manager's music and effects switches.
    void MusicSwitchButton();
    void EffectSwitchButton();

    // "m:ss" of the clock rounded to the nearest second, ties to even.
    static std::string ClockText(float seconds);

  protected:
    void Update() override;

  private:
    void ShowKeep(const InGameController& game);

    // The keep's parts, looked up again only when the keep changes.
    Ref<GameObject> keep_;
    Ref<Stat> keepStat_;
    Ref<HitFeedback> keepHit_;
};

}  // namespace pk::game
