#pragma once
// The battle HUD: in-battle gold, deployed units against the cap, the clock, the kills and the
// price of the next cap raise, refreshed every frame whether or not the battle runs; and the
// buttons for the cap raise, the way back to the lobby and the sounds.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class Text;
}

namespace pk::game {

class InGameUIManager : public Component {
  public:
    // Below this much gold the cap-raise button says so, whatever the present price.
    static constexpr int kLevelUpMessageGold = 100;

    // Scene-set.
    Ref<Text> inGameGoldText;
    Ref<Text> unitCountText;
    Ref<Text> TimerText;
    Ref<Text> scoreText;
    Ref<Text> upgradeText;

    void LevelUpButton();
    void OnLobbyButton();
    void UISoundButton(int sfxClipIndex);
    void EffectSoundButton(int sfxClipIndex);

    // "m:ss" of the clock rounded to the nearest second, ties to even.
    static std::string ClockText(float seconds);

  protected:
    void Update() override;
};

}  // namespace pk::game
