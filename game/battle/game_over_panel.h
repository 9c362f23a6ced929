#pragma once
// The battle's result panel: outcome, survival time, stage progress with its bar, best time,
// kills and the reward blocks. The battle controller shows the panel's object and then calls
// OnGameOverPanel once. The return button's first press pays the rewards; on a clear the
// unit reward's reveal follows and its close button leaves, otherwise the press leaves at once.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class Camera;
class GameObject;
class Slider;
class Text;
}  // namespace pk

namespace pk::game {

class GameOverPanel : public Component {
  public:
    // Scene-set.
    Ref<Text> titleText;
    Ref<Text> timeText;
    Ref<Text> progressText;
    Ref<Text> highTimeText;
    Ref<Text> killedEnemiesText;
    Ref<Text> goldText;
    Ref<Text> crystalText;
    Ref<GameObject> goldReward;
    Ref<GameObject> crystalReward;
    Ref<GameObject> unitReward;
    Ref<Slider> progressBar;  // 0..1

    int stage = -1;
    int gold = 0;

    // Scene-set: hidden and reset before the unit reward reveal.
    Ref<GameObject> player;
    Ref<GameObject> bullet;
    Ref<Camera> cam;

    bool isClicked = false;

    // Fills the panel: isClear true on a clear, gold the reward, stage the stage index.
    void OnGameOverPanel(bool isClear, int gold, int stage);
    // The return button.
    void GoLobbySceneButton();

    // "m : ss" for whole seconds.
    static std::string MinutesSeconds(int seconds);

  private:
    // Pays gold and crystals and updates the stage progress; on a clear also resets the camera
    // and opens the stage reward. True on a clear.
    bool PayOut();
};

}  // namespace pk::game
