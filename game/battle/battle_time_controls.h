#pragma once
// The battle's pause and fast-forward controls: a button that pauses and resumes, a button
// that cycles 1×, 2×, 3×, a "paused" banner, and the pause menu that Escape (the phone's back
// button) opens. They drive the battle controller's SetPause and SetGameSpeed; the camera and
// the HUD keep working while the battle stands still.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace pk {
class Text;
}

namespace pk::game {

class BattleTimeControls : public Component {
  public:
    // The speed the player last chose, kept for the next battle.
    static constexpr const char* kSpeedKey = "BattleSpeed";

    // Scene-set.
    Ref<GameObject> pauseIcon;   // shown while the battle runs
    Ref<GameObject> resumeIcon;  // shown while it is paused
    Ref<Text> speedText;
    Ref<GameObject> pausedBanner;
    Ref<GameObject> pauseMenu;

    // Pauses a running battle, resumes a paused one.
    void PauseButton();
    // 1× -> 2× -> 3× -> 1×, remembered.
    void SpeedButton();
    // Pauses the battle and shows the menu; nothing once the battle is over.
    void OpenPauseMenu();
    // Hides the menu and resumes.
    void ResumeButton();

    bool menuOpen() const { return pauseMenu && pauseMenu->activeSelf(); }

  protected:
    void Update() override;

  private:
    bool speedRestored_ = false;  // the remembered speed was applied once the battle began
};

}  // namespace pk::game
