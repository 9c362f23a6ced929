#pragma once
// Stage select, the lobby's middle page: one stage at a time with its title, its enemies and
// the player's progress on it, and the start button. The stage list panel shows a button for
// every unlocked stage. The preference "stage" keeps the stage last shown.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace pk::game {

class EnemyUnitCell;

// "Misson": the game design's own spelling, used everywhere; do not mend it here alone.
class MissonMenu : public Component {
  public:
    static constexpr const char* kStageKey = "stage";
    static constexpr float kClearSeconds = 600;

    // Scene-set.
    Ref<Text> titleText;
    std::vector<Ref<EnemyUnitCell>> enemyUnitcells;
    Ref<Slider> progressSlider;
    Ref<Text> progressText;
    std::vector<Ref<GameObject>> stageList;

    int stageNum = 0;

    // A negative stage is one not open yet; a stage past the highest unlocked one shows that.
    void SetMissonMenu(int stageNum);
    void OnGameStartButton();
    void OnStageSelectPanel();

  protected:
    void OnEnable() override;

  private:
    // The highest unlocked stage and the stored stage, both read from outside (the player's
    // data, the preference file) and held to what the stage tables can show: from 0 to one
    // past the last table (every stage cleared).
    static int TopStage();
    int StoredStage() const;
};

}  // namespace pk::game
