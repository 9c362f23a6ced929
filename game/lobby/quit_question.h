#pragma once
// The phone's back button (Escape) in the lobby: it leaves the unit menu's selection mode,
// else closes the topmost open panel, and with no panel open asks whether to quit the game. A
// second press while the question is shown takes the question back.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk::game {

class UnitMenu;

class QuitQuestion : public Component {
  public:
    // Scene-set.
    Ref<GameObject> questionPanel;
    Ref<UnitMenu> unitMenu;
    std::vector<Ref<GameObject>> panels;  // closed by the back button, last listed first
    std::function<void()> quit;           // ends the program

    void Ask();
    void OnQuitButton();
    void OnStayButton();

  protected:
    void Update() override;
};

}  // namespace pk::game
